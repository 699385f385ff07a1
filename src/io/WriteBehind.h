#pragma once

#include "base/PodBuffer.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace txtmerge {

// Hands a file's bytes to the system on a thread of its own, so that the copy into the system's
// cache runs beside whoever makes the bytes. The bytes are copied into a few blocks of a few
// MiB, reused from one to the next: memory stays small whatever goes through. Until a first
// block is full nothing is started, and a small file is written by drain() on the caller's
// thread.
class WriteBehind
{
public:
    // Writes the bytes whole; false when the system refused them.
    using Writer = std::function<bool(const char* data, std::size_t size)>;

    explicit WriteBehind(Writer writer);
    ~WriteBehind();  // stops the thread; what was not written yet is dropped
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Takes a copy of the bytes; false once a write has failed.
    bool put(const char* data, std::size_t size);
    // Writes everything put so far and waits until it is written; false when a write failed.
    bool drain();

private:
    void handOff();  // the current block goes to the thread
    void run();

    Writer m_writer;
    PodBuffer<char> m_current;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PodBuffer<char>> m_queue;
    std::vector<PodBuffer<char>> m_spare;
    bool m_writing = false;  // the thread is in m_writer
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace txtmerge

#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace txtmerge {

// Faults in the pages of one growing buffer a little ahead of where it is being filled, on a
// thread of its own, so that the kernel's zeroing of fresh pages runs beside the filler instead
// of in its way. It only ever asks the kernel to populate pages (MADV_POPULATE_WRITE), which
// changes no byte, so the filler may write the same pages at the same time. Nothing is done
// where the kernel cannot (before Linux 5.14) or for a buffer too small to be a mapping of its
// own (see PodBuffer).
//
// The owner tells where the buffer is and how far it is filled, and calls stop() before the
// buffer moves or is freed: from then on no work is under way on it.
class PageFaultAhead
{
public:
    // window: how far ahead of the filled part pages are faulted in, at most.
    explicit PageFaultAhead(std::size_t window);
    ~PageFaultAhead();
    PageFaultAhead(const PageFaultAhead&) = delete;
    PageFaultAhead& operator=(const PageFaultAhead&) = delete;

    // The buffer at data holds capacity bytes, the first filled of them in use.
    void follow(const char* data, std::size_t filled, std::size_t capacity);
    // Returns once no page of the buffer is being faulted in; nothing more is until follow().
    void stop();

private:
    void run();

    const std::size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_data = nullptr;
    std::size_t m_from = 0;  // the buffer is faulted in up to here
    std::size_t m_to = 0;    // and is to be up to here
    bool m_busy = false;     // the thread is in the kernel on m_data
    bool m_quit = false;
    bool m_working = true;   // false once the kernel has refused
    std::thread m_thread;
};

} // namespace txtmerge

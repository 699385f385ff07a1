#pragma once

#include "io/ByteSink.h"

#include <QByteArray>
#include <QDateTime>

#include "base/PodBuffer.h"
#include "DeflateWorkers.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace txtmerge {

// Writes a zip archive entry after entry through minizip (Debian's libminizip), the directory
// last. A deflated entry of up to a megabyte (a book's part) is gathered whole and deflated by
// libdeflate on the workers, several at once; minizip then copies the result in raw. A larger
// one (a paragraph of megabytes) goes through zlib's stream as its bytes come, and only the
// sizes and checksum in its header are patched once it ends. The work of the zip (the copies,
// the stream's compression, the sink) is done on a thread of its own, so that it runs beside
// whoever makes the entries; a few blocks wait for it at most. Every minizip call, the
// directory's included, runs on that thread, and so does the sink.
//
// How a failure travels, on one path: the sink's exception cannot cross minizip's C code, so the
// write callback keeps it (and drops what minizip writes after it); check(), after each minizip
// call, throws the kept exception (or EWriteError when minizip failed on its own). The thread keeps
// what a step threw and takes no more steps; the caller's next beginEntry(), write() that hands
// a block over, endEntry() or finish() throws it. So the caller sees what the sink threw (or
// EWriteError) from a call after the one whose bytes met it, at the latest from finish().
class ZipWriter
{
public:
    // Stored: as they are, for what is compressed already (images) and a book's mimetype.
    enum class Method { Stored, Deflated };

    // workers: deflate the entries gathered whole; they outlive this.
    ZipWriter(PatchableSink& sink, WorkerThreads& workers);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // large: the entry may pass 4 GiB, which needs zip64 fields (some readers take none, and a
    // book's mimetype must have none). The directory takes zip64 records by itself when the
    // archive passes 4 GiB.
    void beginEntry(const QByteArray& name, Method method, const QDateTime& modified,
                    bool large = false);
    void write(const char* data, std::size_t size);
    void endEntry();
    // libdeflate's level (1, the fastest, to 12) for the entries of up to a megabyte, which are
    // deflated whole, ended from here on; 1 until told. Larger entries stream through zlib at 1.
    void setDeflateLevel(int level);
    // Writes the directory; nothing may be added after.
    void finish();

private:
    struct Functions;
    // What the thread is to do, in order.
    struct Step
    {
        enum class Kind { Begin, Data, End, Whole, Close } kind;
        QByteArray name;
        Method method = Method::Stored;
        QDateTime modified;
        bool large = false;
        PodBuffer<char> bytes;
        DeflateWorkers::Ticket deflated;  // a whole entry's
        std::size_t weight = 0;           // bytes it holds in memory until performed
    };
    void hand(Step step);    // waits while enough waits already; rethrows the thread's failure
    void handData();         // the data gathered so far, as a step
    void beginStream();      // the entry gathered whole so far goes on as a stream
    void run();              // the thread
    void perform(Step& step);  // on the thread: the minizip calls
    // On the thread: throws the sink's failure if there was one, else EWriteError, when result
    // is an error.
    void check(int result);
    void rethrowFailure();   // on the caller's thread
    template <class Ready>
    void sleepUntil(std::unique_lock<std::mutex>& lock, Ready ready);
    void wakeSleepers(std::unique_lock<std::mutex>& lock);  // unlocks

    PatchableSink& m_sink;
    void* m_zip = nullptr;
    // On the thread only.
    std::uint64_t m_position = 0;    // where minizip writes next
    std::uint64_t m_end = 0;         // what the sink has taken
    std::exception_ptr m_sinkFailure;  // kept until check() throws it
    bool m_sinkFailed = false;         // the sink takes nothing more
    // Shared.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    std::size_t m_weight = 0;  // of the steps waiting
    int m_sleepers = 0;        // threads waiting on m_changed
    bool m_busy = false;  // the thread is performing a step
    bool m_stop = false;
    std::exception_ptr m_failure;  // the thread's; it does nothing more after one
    std::thread m_thread;
    // On the caller's thread: the data of the entry not yet handed over, and the entry itself
    // while it may still be deflated whole.
    PodBuffer<char> m_gathered;
    std::optional<Step> m_whole;
    DeflateWorkers m_deflate;
    int m_wholeLevel = 1;
};

} // namespace txtmerge

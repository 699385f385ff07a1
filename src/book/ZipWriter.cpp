#include "ZipWriter.h"

#include "base/Errors.h"
#include "base/ThreadName.h"

#include <zip.h>

#include <algorithm>

namespace txtmerge {

// minizip writes through these: a write at the end goes to the sink, a write before it (the
// header of an entry just ended) becomes a patch. No exception may cross minizip's C code: a
// failure of the sink is kept for check() to throw, and minizip is told of none. Told of one,
// minizip leaves an entry half-opened and leaks its header; the archive is given up anyway, so
// what it writes after a failure is dropped.
struct ZipWriter::Functions
{
    static ZipWriter& writer(voidpf opaque) { return *static_cast<ZipWriter*>(opaque); }

    static voidpf openStream(voidpf opaque, const void*, int) { return opaque; }

    static uLong write(voidpf opaque, voidpf, const void* data, uLong size)
    {
        ZipWriter& self = writer(opaque);
        if (self.m_sinkFailed) {
            self.m_position += size;
            self.m_end = std::max(self.m_end, self.m_position);
            return size;
        }
        try {
            const auto* bytes = static_cast<const char*>(data);
            if (self.m_position == self.m_end) {
                self.m_sink.write(bytes, size);
                self.m_end += size;
            } else {
                // Rewrites stay within what was written: minizip patches headers only.
                if (self.m_position + size > self.m_end)
                    return 0;
                self.m_sink.patch(self.m_position, bytes, size);
            }
            self.m_position += size;
            return size;
        } catch (...) {
            self.m_sinkFailure = std::current_exception();
            self.m_sinkFailed = true;
            self.m_position += size;
            self.m_end = std::max(self.m_end, self.m_position);
            return size;
        }
    }

    static ZPOS64_T tell(voidpf opaque, voidpf) { return writer(opaque).m_position; }

    static long seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
    {
        ZipWriter& self = writer(opaque);
        std::uint64_t target = offset;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            target = self.m_position + offset;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            target = self.m_end + offset;
        if (target > self.m_end)
            return -1;
        self.m_position = target;
        return 0;
    }

    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }
    static uLong read(voidpf, voidpf, void*, uLong) { return 0; }  // never asked in writing
};

namespace {
// Data is handed to the thread in blocks of about this size; at most this many steps wait for
// it, holding at most this many bytes (a larger step waits alone).
constexpr std::size_t blockBytes = std::size_t(256) << 10;
constexpr std::size_t mostWaiting = 64;
constexpr std::size_t mostWaitingBytes = std::size_t(4) << 20;
// A deflated entry up to this size is deflated whole, on the workers; a larger one is streamed.
constexpr std::size_t mostWhole = std::size_t(1) << 20;
// zlib's level for a streamed entry: these are rare, and one thread deflates them alone.
constexpr int streamLevel = 1;
} // namespace

ZipWriter::ZipWriter(PatchableSink& sink, WorkerThreads& workers) : m_sink(sink), m_deflate(workers)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &Functions::openStream;
    functions.zread_file = &Functions::read;
    functions.zwrite_file = &Functions::write;
    functions.ztell64_file = &Functions::tell;
    functions.zseek64_file = &Functions::seek;
    functions.zclose_file = &Functions::close;
    functions.zerror_file = &Functions::error;
    functions.opaque = this;
    m_zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!m_zip)
        throw StreamWriteError();
    m_thread = std::thread([this] {
        NameThisThread("zip");
        run();
    });
}

ZipWriter::~ZipWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_steps.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_zip)
        zipClose(m_zip, nullptr);  // an unfinished archive: the sink is discarded anyway
}

// Waits on the shared condition, counted, so that a side wakes the other only when it sleeps:
// a book of thousands of small chapters would otherwise pay a system call a step.
template <class Ready>
void ZipWriter::sleepUntil(std::unique_lock<std::mutex>& lock, Ready ready)
{
    ++m_sleepers;
    m_changed.wait(lock, ready);
    --m_sleepers;
}

void ZipWriter::wakeSleepers(std::unique_lock<std::mutex>& lock)
{
    const bool anyone = m_sleepers > 0;
    lock.unlock();
    if (anyone)
        m_changed.notify_all();
}

void ZipWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        sleepUntil(lock, [this] { return m_stop || !m_steps.empty(); });
        if (m_stop)
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_weight -= step.weight;
        m_busy = true;
        wakeSleepers(lock);
        std::exception_ptr failure;
        try {
            perform(step);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_busy = false;
        if (failure) {
            m_failure = failure;
            m_steps.clear();
            m_weight = 0;
        }
        wakeSleepers(lock);
        lock.lock();
        if (failure)
            sleepUntil(lock, [this] { return m_stop; });
    }
}

void ZipWriter::rethrowFailure()
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void ZipWriter::hand(Step step)
{
    std::unique_lock lock(m_mutex);
    sleepUntil(lock, [this] {
        return m_failure || m_steps.empty() ||
               (m_steps.size() < mostWaiting && m_weight < mostWaitingBytes);
    });
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_weight += step.weight;
    m_steps.push_back(std::move(step));
    wakeSleepers(lock);
}

void ZipWriter::handData()
{
    if (m_gathered.empty())
        return;
    Step step{Step::Kind::Data, {}, {}, {}, false, {}, {}, m_gathered.size()};
    step.bytes.swap(m_gathered);
    hand(std::move(step));
}

void ZipWriter::check(int result)
{
    if (m_sinkFailure) {
        const std::exception_ptr failure = m_sinkFailure;
        m_sinkFailure = nullptr;
        std::rethrow_exception(failure);
    }
    if (result != ZIP_OK)
        throw StreamWriteError();
}

namespace {

zip_fileinfo infoOf(const QDateTime& modified)
{
    zip_fileinfo info{};
    const QDateTime local = modified.toLocalTime();
    info.tmz_date.tm_sec = uInt(local.time().second());
    info.tmz_date.tm_min = uInt(local.time().minute());
    info.tmz_date.tm_hour = uInt(local.time().hour());
    info.tmz_date.tm_mday = uInt(local.date().day());
    info.tmz_date.tm_mon = uInt(local.date().month() - 1);
    info.tmz_date.tm_year = uInt(std::clamp(local.date().year(), 1980, 2107));
    return info;
}

} // namespace

void ZipWriter::perform(Step& step)
{
    switch (step.kind) {
    case Step::Kind::Begin: {
        zip_fileinfo info = infoOf(step.modified);
        const bool stored = step.method == Method::Stored;
        check(zipOpenNewFileInZip4_64(m_zip, step.name.constData(), &info, nullptr, 0, nullptr, 0,
                                      nullptr, stored ? 0 : Z_DEFLATED, stored ? 0 : streamLevel,
                                      0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                      0, 0, 0, step.large ? 1 : 0));
        break;
    }
    case Step::Kind::Whole: {
        // Deflated by a worker meanwhile: minizip copies it in raw, with its checksum and size.
        const DeflateWorkers::Result result = DeflateWorkers::take(step.deflated);
        step.deflated.reset();
        zip_fileinfo info = infoOf(step.modified);
        check(zipOpenNewFileInZip4_64(m_zip, step.name.constData(), &info, nullptr, 0, nullptr, 0,
                                      nullptr, Z_DEFLATED, result.level, 1, -MAX_WBITS,
                                      DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0));
        if (!result.deflated.empty())
            check(zipWriteInFileInZip(m_zip, result.deflated.data(),
                                      unsigned(result.deflated.size())));
        check(zipCloseFileInZipRaw64(m_zip, result.size, result.crc));
        break;
    }
    case Step::Kind::Data: {
        // minizip takes unsigned counts: a large block goes in parts.
        constexpr std::size_t most = std::size_t(1) << 30;
        for (std::size_t at = 0; at < step.bytes.size(); at += most)
            check(zipWriteInFileInZip(m_zip, step.bytes.data() + at,
                                      unsigned(std::min(most, step.bytes.size() - at))));
        break;
    }
    case Step::Kind::End:
        check(zipCloseFileInZip(m_zip));
        break;
    case Step::Kind::Close: {
        void* zip = m_zip;
        m_zip = nullptr;
        check(zipClose(zip, nullptr));
        break;
    }
    }
}

void ZipWriter::beginEntry(const QByteArray& name, Method method, const QDateTime& modified,
                           bool large)
{
    // A name of its own: the zip thread frees it, and a copy sharing the caller's bytes would
    // be freed by whichever side lets go last, through Qt's reference count.
    Step begin{Step::Kind::Begin, QByteArray(name.constData(), name.size()), method, modified,
               large, {}, {}, 0};
    if (method == Method::Deflated && !large)
        m_whole = std::move(begin);  // handed over at its end, or once it is too large
    else
        hand(std::move(begin));
}

void ZipWriter::beginStream()
{
    Step begin = std::move(*m_whole);
    m_whole.reset();
    hand(std::move(begin));
    handData();
}

void ZipWriter::write(const char* data, std::size_t size)
{
    m_gathered.append(data, size);
    if (m_whole) {
        if (m_gathered.size() > mostWhole)
            beginStream();
    } else if (m_gathered.size() >= blockBytes) {
        handData();
    }
}

void ZipWriter::setDeflateLevel(int level) { m_wholeLevel = std::clamp(level, 1, 12); }

void ZipWriter::endEntry()
{
    if (m_whole) {
        Step whole = std::move(*m_whole);
        m_whole.reset();
        whole.kind = Step::Kind::Whole;
        whole.weight = m_gathered.size();
        whole.deflated = m_deflate.deflate(std::move(m_gathered), m_wholeLevel);  // leaves it empty
        hand(std::move(whole));
        return;
    }
    handData();
    hand({Step::Kind::End, {}, {}, {}, false, {}, {}, 0});
}

void ZipWriter::finish()
{
    // The directory is a step like the others; once every step is through, the thread goes.
    hand({Step::Kind::Close, {}, {}, {}, false, {}, {}, 0});
    {
        std::unique_lock lock(m_mutex);
        sleepUntil(lock, [this] { return m_failure || (m_steps.empty() && !m_busy); });
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    rethrowFailure();
}

} // namespace txtmerge

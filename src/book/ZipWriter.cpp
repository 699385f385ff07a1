#include "ZipWriter.h"

#include "base/Errors.h"

#include <zip.h>

#include <algorithm>

namespace txtmerge {

// minizip writes through these: a write at the end goes to the sink, a write before it (the
// header of an entry just ended) becomes a patch. No exception may cross minizip's C code: a
// failure of the sink is kept and reported as a short write.
struct ZipWriter::Functions
{
    static ZipWriter& writer(voidpf opaque) { return *static_cast<ZipWriter*>(opaque); }

    static voidpf open(voidpf opaque, const void*, int) { return opaque; }

    static uLong write(voidpf opaque, voidpf, const void* data, uLong size)
    {
        ZipWriter& self = writer(opaque);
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
            return 0;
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
    static int error(voidpf opaque, voidpf) { return writer(opaque).m_sinkFailure ? 1 : 0; }
    static uLong read(voidpf, voidpf, void*, uLong) { return 0; }  // never asked in writing
};

namespace {
// Data is handed to the thread in blocks of about this size, and this many wait for it at most.
constexpr std::size_t blockBytes = std::size_t(256) << 10;
constexpr std::size_t mostWaiting = 8;
} // namespace

ZipWriter::ZipWriter(PatchableSink& sink) : m_sink(sink)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &Functions::open;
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
    m_thread = std::thread([this] { run(); });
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

void ZipWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_steps.empty(); });
        if (m_stop)
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_busy = true;
        lock.unlock();
        m_changed.notify_all();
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
        }
        m_changed.notify_all();
        if (failure)
            m_changed.wait(lock, [this] { return m_stop; });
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
    m_changed.wait(lock, [this] { return m_failure || m_steps.size() < mostWaiting; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_steps.push_back(std::move(step));
    lock.unlock();
    m_changed.notify_all();
}

void ZipWriter::handData()
{
    if (m_gathered.empty())
        return;
    Step step{Step::Kind::Data, {}, {}, {}, false, {}};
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

void ZipWriter::perform(Step& step)
{
    switch (step.kind) {
    case Step::Kind::Begin: {
        zip_fileinfo info{};
        const QDateTime local = step.modified.toLocalTime();
        info.tmz_date.tm_sec = uInt(local.time().second());
        info.tmz_date.tm_min = uInt(local.time().minute());
        info.tmz_date.tm_hour = uInt(local.time().hour());
        info.tmz_date.tm_mday = uInt(local.date().day());
        info.tmz_date.tm_mon = uInt(local.date().month() - 1);
        info.tmz_date.tm_year = uInt(std::clamp(local.date().year(), 1980, 2107));
        const bool stored = step.method == Method::Stored;
        const int level =
            step.method == Method::Deflated ? Z_DEFAULT_COMPRESSION : Z_NO_COMPRESSION;
        check(zipOpenNewFileInZip4_64(m_zip, step.name.constData(), &info, nullptr, 0, nullptr, 0,
                                      nullptr, stored ? 0 : Z_DEFLATED, stored ? 0 : level, 0,
                                      -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                      0, 0, step.large ? 1 : 0));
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
    hand({Step::Kind::Begin, name, method, modified, large, {}});
}

void ZipWriter::write(const char* data, std::size_t size)
{
    m_gathered.append(data, size);
    if (m_gathered.size() >= blockBytes)
        handData();
}

void ZipWriter::endEntry()
{
    handData();
    hand({Step::Kind::End, {}, {}, {}, false, {}});
}

void ZipWriter::finish()
{
    // The directory is a step like the others; once every step is through, the thread goes.
    hand({Step::Kind::Close, {}, {}, {}, false, {}});
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_failure || (m_steps.empty() && !m_busy); });
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    rethrowFailure();
}

} // namespace txtmerge

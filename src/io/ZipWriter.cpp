/*
 * Lets minizip write an archive into a sink that can only append and patch. Functions supplies the
 * file calls minizip expects and keeps a position and an end of its own in place of a real file's.
 * The public methods run as beginEntry(), write() and endEntry() for each entry, then finish(),
 * and each hands minizip's result to check(), where a failure kept from the sink surfaces as an
 * exception again.
 */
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

    // The sink is open already; minizip only needs a stream that is not null.
    static voidpf open(voidpf opaque, const void*, int) { return opaque; }

    static uLong write(voidpf opaque, voidpf, const void* data, uLong size)
    {
        ZipWriter& self = writer(opaque);
        try {
            const auto* bytes = static_cast<const char*>(data);
            // With 5000 bytes written and the position at 1014, a write of 4 bytes patches 1014 to
            // 1017 and leaves the end at 5000. Appending again takes a seek back to 5000 first.
            if (self.m_position == self.m_end) {
                self.m_sink.write(bytes, size);
                self.m_end += size;
            } else {
                // Rewrites stay within what was written: minizip patches headers only.
                if (self.m_position + size > self.m_end)
                    return 0;
                self.m_sink.patch(self.m_position, bytes, size);
            }
            // Reached only when the sink took the bytes, so a failed write leaves the position
            // where it was.
            self.m_position += size;
            return size;
        } catch (...) {
            self.m_failure = std::current_exception();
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
        // No seek goes past the end, so the position never exceeds it and the archive gets no
        // gaps.
        if (target > self.m_end)
            return -1;
        self.m_position = target;
        return 0;
    }

    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf opaque, voidpf) { return writer(opaque).m_failure ? 1 : 0; }
    static uLong read(voidpf, voidpf, void*, uLong) { return 0; }  // never asked in writing
};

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
    // minizip keeps this address for its calls, so the writer must stay where it is; copying is
    // deleted.
    functions.opaque = this;
    m_zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!m_zip)
        throw StreamWriteError();
}

ZipWriter::~ZipWriter()
{
    // Closing may still write through Functions, so the sink must outlive this object. After
    // finish() the handle is null and nothing happens here.
    if (m_zip)
        zipClose(m_zip, nullptr);  // an unfinished archive: the sink is discarded anyway
}

void ZipWriter::check(int result)
{
    // The sink's own failure comes before minizip's code, which would say less, and is cleared so
    // that it is thrown once.
    if (m_failure) {
        const std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
    if (result != ZIP_OK)
        throw StreamWriteError();
}

void ZipWriter::beginEntry(const QByteArray& name, Method method, const QDateTime& modified,
                           bool large)
{
    zip_fileinfo info{};
    // Zip times carry no zone and are read as local time.
    const QDateTime local = modified.toLocalTime();
    info.tmz_date.tm_sec = uInt(local.time().second());
    info.tmz_date.tm_min = uInt(local.time().minute());
    info.tmz_date.tm_hour = uInt(local.time().hour());
    info.tmz_date.tm_mday = uInt(local.date().day());
    // minizip counts months from 0, QDate from 1.
    info.tmz_date.tm_mon = uInt(local.date().month() - 1);
    // The year is stored in seven bits counted from 1980, which ends at 2107; a file from 1975 is
    // dated 1980.
    info.tmz_date.tm_year = uInt(std::clamp(local.date().year(), 1980, 2107));
    const bool deflated = method == Method::Deflated;
    // Negative window bits give raw deflate data without the zlib header, as zip entries require.
    check(zipOpenNewFileInZip4_64(m_zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  deflated ? Z_DEFLATED : 0, deflated ? Z_DEFAULT_COMPRESSION : 0,
                                  0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                  0, 0, large ? 1 : 0));
}

void ZipWriter::write(const char* data, std::size_t size)
{
    // minizip takes unsigned counts: a large block goes in parts.
    constexpr std::size_t most = std::size_t(1) << 30;
    while (size > 0) {
        // 2.5 GiB go as two parts of 1 GiB and one of half a GiB; an empty write calls nothing.
        const std::size_t part = std::min(size, most);
        check(zipWriteInFileInZip(m_zip, data, unsigned(part)));
        data += part;
        size -= part;
    }
}

// minizip writes out what the compressor still holds, then goes back to fill in the entry's
// header, which is where the patches come from.
void ZipWriter::endEntry() { check(zipCloseFileInZip(m_zip)); }

void ZipWriter::finish()
{
    // zipClose frees the handle even when it fails, so the member is emptied first; otherwise the
    // destructor would close it a second time.
    void* zip = m_zip;
    m_zip = nullptr;
    check(zipClose(zip, nullptr));
}

} // namespace txtmerge

#pragma once

#include "ByteSink.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <exception>

namespace txtmerge {

// Writes a zip archive entry after entry through minizip (Debian's libminizip): each entry's
// bytes go to the sink as they come, compressed or stored, and only the sizes and checksum in its
// header are patched once it ends; the directory goes last. Throws what the sink throws, or
// EWriteError when minizip fails.
class ZipWriter
{
public:
    enum class Method { Stored, Deflated };

    explicit ZipWriter(PatchableSink& sink);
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
    // Writes the directory; nothing may be added after.
    void finish();

    // Bytes handed to the sink so far.
    std::uint64_t size() const { return m_end; }

private:
    struct Functions;
    // Throws the sink's failure if there was one, else EWriteError, when result is an error.
    void check(int result);

    PatchableSink& m_sink;
    void* m_zip = nullptr;
    std::uint64_t m_position = 0;  // where minizip writes next
    std::uint64_t m_end = 0;       // what the sink has taken
    std::exception_ptr m_failure;  // the sink's, kept while minizip unwinds its own way
};

} // namespace txtmerge

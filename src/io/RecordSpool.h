#pragma once

#include "base/PodBuffer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace txtmerge {

// Records of bytes kept in the order they come, for a list that may grow to millions of them (a
// book's headings): up to keptBytes stay in memory, the rest goes on in a private temporary file
// (OpenPrivateTemporary in TemporaryFolder()), so that the memory they take stays bounded. Read
// back in order, as many times as needed.
class RecordSpool
{
public:
    explicit RecordSpool(std::size_t keptBytes = std::size_t(1) << 20);
    ~RecordSpool();
    RecordSpool(const RecordSpool&) = delete;
    RecordSpool& operator=(const RecordSpool&) = delete;

    // Throws EFCreateError or EWriteError, naming the folder, when the file cannot take it.
    void append(QByteArrayView record);
    std::uint64_t count() const { return m_count; }

    // Goes through the records in order; the spool is not to be added to meanwhile.
    class Reader
    {
    public:
        explicit Reader(const RecordSpool& spool);
        // The next record, valid until the next call; false past the last. Throws EReadError.
        bool next(QByteArrayView& record);

    private:
        bool fill(std::size_t size);

        const RecordSpool& m_spool;
        PodBuffer<char> m_block;
        std::size_t m_at = 0;       // in m_block
        std::uint64_t m_fileAt = 0; // next byte of the file to read
        bool m_inMemory = false;    // the file is read: m_block is the spool's own records
    };

private:
    void spill();

    const std::size_t m_keptBytes;
    PodBuffer<char> m_records; // not yet in the file
    QByteArray m_folder;       // of the file, once there is one
    int m_file = -1;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_count = 0;
};

} // namespace txtmerge

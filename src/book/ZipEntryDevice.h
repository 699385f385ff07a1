#pragma once

#include "ZipWriter.h"

#include <QIODevice>

#include <exception>

namespace txtmerge {

// The zip entry being written, as a device to write to: the book's documents are written on it
// as they are made, whatever their size. What the archive throws cannot cross Qt's code: the
// device keeps it and fails the write and every write after it (QXmlStreamWriter then writes no
// more), and rethrow() throws it once the document is written.
class ZipEntryDevice final : public QIODevice
{
public:
    explicit ZipEntryDevice(ZipWriter& zip);
    // Throws what the archive threw, if it did.
    void rethrow() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    ZipWriter& m_zip;
    std::exception_ptr m_failure;
};

} // namespace txtmerge

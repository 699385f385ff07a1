#pragma once

#include "OutputSink.h"

#include <QSaveFile>
#include <QString>

#include <functional>

namespace txtmerge {

// Writes a file so that it is never left half-written: the bytes go to a temporary file in the
// target folder, which takes the target's place only once everything is written. A folder that
// cannot hold a temporary file falls back to writing the target in place, unless the caller
// refuses that (when the target may still be read while it is written).
class SafeFileWriter final : public OutputSink
{
public:
    enum class InPlace { Allowed, Refused };

    // Throws EFCreateError when the file cannot be created; an existing read-only file counts.
    explicit SafeFileWriter(const QString& fileName, InPlace inPlace = InPlace::Allowed);
    ~SafeFileWriter() override;  // discards everything unless commit() succeeded

    // Throw EWriteError when the system takes fewer bytes than given.
    void write(const char* data, std::size_t size) override;
    // Waits until every byte is on the disk, then puts the file in the target's place. With a
    // yield function this runs beside the caller, which yields every few milliseconds meanwhile.
    // Throws EWriteError.
    void commit(const std::function<void()>& yield = {}) override;

private:
    QSaveFile m_file;
    qint64 m_written = 0;
    qint64 m_handedToDisk = 0;  // bytes whose writing to the disk has been started
    qint64 m_onDisk = 0;        // bytes known to be on the disk
};

} // namespace txtmerge

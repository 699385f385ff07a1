#pragma once

#include "ByteSink.h"
#include "WriteBehind.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace txtmerge {

// Writes a file so that it is never left half-written: the bytes go to a temporary file in the
// target folder (named after the target and this program, so that one left by a killed run is
// recognisable), whose data is synced to the disk, with the result checked, before it takes the
// target's place by a rename. Nothing is ever written in place: a folder where no temporary file
// can be created is EFCreateError, and until commit() succeeds the target stays as it was. The
// bytes reach the system on a thread of its own (WriteBehind); a failure there is thrown by the
// next write() or by sync(). A target that is a symbolic link is written through: the file it
// points to is replaced (or created, for a dangling link) and the link stays. A link in a shared
// sticky folder (/tmp) is followed only when it is this user's or the folder owner's.
class SafeFileWriter final : public PatchableSink
{
public:
    // Throws EFCreateError when the file cannot be created; an existing read-only file counts.
    explicit SafeFileWriter(const QString& fileName);
    // The same for a target given as the system's bytes; fileName names it in messages.
    SafeFileWriter(const QByteArray& target, const QString& fileName);
    // A file with no name in folder, for an output that must be made whole before it goes out
    // through sendTo(): nobody else can read, name, replace or block it. Its failures name the
    // folder and the system's reason (EFCreateError, EWriteError).
    static std::unique_ptr<SafeFileWriter> spoolIn(const QByteArray& folder);
    ~SafeFileWriter() override;  // removes the temporary file unless commit() succeeded
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Throws EWriteError when the system takes fewer bytes than given.
    void write(const char* data, std::size_t size) override;
    // Rewrites bytes already written; applied before the sync.
    void patch(std::uint64_t offset, const char* data, std::size_t size) override;
    // Waits until every byte is on the disk, then puts the file in the target's place. Throws
    // EWriteError; the target is then unchanged and the temporary file gone.
    void commit()
    {
        sync();
        replace();
    }
    // The two halves of commit(), so that a caller may still give up in between.
    void sync();
    void replace();
    // Drops the temporary file now; the target stays as it was.
    void discard();
    // Instead of taking the target's place: hands the whole file to descriptor (standard output,
    // for an output that must be made whole before it can go out), then drops it. Throws
    // EWriteError.
    void sendTo(int descriptor);

    // The call that waits for a file's data to reach the disk; tests replace it to see a failure.
    using DataSync = std::function<int(int fd)>;
    static void setDataSyncForTests(DataSync sync);

private:
    struct Spool {};
    SafeFileWriter(Spool, const QByteArray& folder);
    // Throws the failure whose reason the system gave as error: the spool's own, naming its
    // folder, or the output's.
    [[noreturn]] void fail(int error = 0);
    bool writeNow(const char* data, std::size_t size);
    // Writes everything handed over and the patches; false on a failure.
    bool settle();

    QString m_fileName;
    bool m_isSpool = false;
    std::atomic<int> m_error{0};  // the system's reason for the last failed write
    QByteArray m_target;     // the file replaced, as the system's bytes, its links followed
    void releaseLock();

    QByteArray m_temporary;  // empty once committed or discarded
    int m_fd = -1;
    int m_lockFd = -1;  // holds the temporary file's lock until it is renamed or removed
    // Written by m_behind's thread while it lives.
    qint64 m_written = 0;
    qint64 m_handedToDisk = 0;  // bytes whose writing to the disk has been started
    std::unique_ptr<WriteBehind> m_behind;  // hands the bytes to the system as they come
    std::vector<std::pair<std::uint64_t, QByteArray>> m_patches;
};

} // namespace txtmerge

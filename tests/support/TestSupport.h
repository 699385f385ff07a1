#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <sys/resource.h>

class QProcess;

// Defined in a build with AddressSanitizer, whose shadow memory of terabytes cannot be mapped
// under an address-space limit: a program of that build does not start under `ulimit -v`.
#if defined(__SANITIZE_ADDRESS__)
#define TXTMERGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TXTMERGE_ASAN 1
#endif
#endif

namespace txtmerge {

class LineList;

// Small helpers shared by the tests: real files on disk, read and written whole.
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// Creates a file by its name's bytes, which no QString-taking call could reach.
bool writeNative(const QByteArray& path, const QByteArray& content);
// Removes a file or a folder with everything in it by the bytes of the names, which
// QTemporaryDir misses when they are not UTF-8.
bool removeNativeTree(const QByteArray& path);
// How many bytes lie outside ASCII: those an ASCII-only code page cannot decode.
int nonAsciiBytes(const QByteArray& bytes);
// Parses "61 0D 0A" into bytes.
QByteArray hexBytes(const char* spaced);
// A well-formed PNG image whose header declares width × height pixels of 8-bit RGB and that
// holds the data of a few rows: a few hundred bytes that may claim gigabytes once decoded.
QByteArray pngDeclaring(quint32 width, quint32 height);

// The lines of a list, and a list of lines.
QStringList linesOf(const LineList& list);
LineList listOf(const QStringList& lines);

// The bytes a UTF-8 save of these lines gives: the preamble, then each line with CR LF.
QByteArray utf8Output(const QStringList& lines);

// Starts a program of this build. A build for another processor runs it through the emulator
// that the test command names in TXTMERGE_TEST_EMULATOR (qemu-user).
void startBuiltProgram(QProcess& process, const QString& program, const QStringList& arguments);

// Runs a program of this build in folder with arguments given as bytes, which QProcess cannot
// pass (it takes texts). A shell makes each one from octal escapes, so no name is ever written
// into a command string. Returns the exit code, -1 when it did not finish; errors gets standard
// error.
int runWithByteArguments(const QString& program, const QString& folder,
                         const QList<QByteArray>& arguments, QByteArray& errors);

// Makes path a name that stat takes for a regular file but that cannot be opened for reading.
// Root reads any ordinary file, so for root it is a link to a write-only kernel setting.
bool makeUnreadable(const QString& path);

// While it lives, the process may write no file beyond maxBytes, and a write past the limit
// fails with EFBIG instead of raising SIGXFSZ: a disk that fills up part-way through a save.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// While it lives, every save waits at its sync to the disk, so that a test can act on a merge
// under way; the save goes on once release() is called or releaseWhen() (asked every
// millisecond) says so, and after 60 s at the latest. However the test ends, the guard's end
// lets any waiting save go on, waits until it has left the hook and removes the hook: no thread
// is ever left waiting on a test that is gone.
class SyncHold
{
public:
    explicit SyncHold(std::function<bool()> releaseWhen = {});
    ~SyncHold();
    SyncHold(const SyncHold&) = delete;
    SyncHold& operator=(const SyncHold&) = delete;

    // A save has come to the sync and waits there.
    bool held() const;
    void release();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// While it lives, the process may map no more than what it maps now plus headroom bytes of
// address space (RLIMIT_AS, as `ulimit -v` sets it). enforced() is false where the system does not
// hold the process to it, as under qemu-user, which keeps the limit for itself.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(std::uint64_t headroom);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool enforced() const { return m_enforced; }
    std::uint64_t limit() const { return m_limit; }

private:
    struct rlimit m_old {};
    std::uint64_t m_limit = 0;
    bool m_set = false;
    bool m_enforced = false;
};

} // namespace txtmerge

/*
 * Puts the process and the disk into the states the tests need: files written and read whole,
 * saves that stall or run out of room, scarce memory, programs started with arbitrary argument
 * bytes. The guards change state of the whole process (resource limits, a signal's handling, the
 * hook at a save's sync) when built and undo it when destroyed, so two limits of one kind must end
 * in reverse order. SyncHold and its hook, which may run on different threads, meet only in the
 * shared State under its mutex. readBytes and writeBytes end the program on failure; the other
 * file helpers return false.
 */
#include "TestSupport.h"

#include "base/RegularFile.h"
#include "io/SafeFileWriter.h"
#include "text/LineList.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <unistd.h>

#include <zlib.h>

namespace txtmerge {

void startBuiltProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
    const QString emulator = qEnvironmentVariable("TXTMERGE_TEST_EMULATOR");
    // An empty variable counts as unset. Its whole value is taken as one program name, with the
    // built program as the first argument; the call does not wait for the program to finish.
    if (emulator.isEmpty())
        process.start(program, arguments);
    else
        process.start(emulator, QStringList{program} + arguments);
}

struct SyncHold::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    // Saves now waiting in the hook; the destructor waits for this to reach 0. held and released,
    // by contrast, are never reset, so a save that comes after the release passes straight
    // through.
    int inside = 0;
    std::function<bool()> releaseWhen;
};

SyncHold::SyncHold(std::function<bool()> releaseWhen) : m_state(std::make_shared<State>())
{
    // Set before the hook is installed, so that no save can find it half assigned.
    m_state->releaseWhen = std::move(releaseWhen);
    // The hook shares the state, so it stays valid for a save still inside it.
    SafeFileWriter::setDataSyncForTests([state = m_state](int fd) {
        {
            std::unique_lock lock(state->mutex);
            ++state->inside;
            state->held = true;
            state->changed.notify_all();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // releaseWhen runs with the mutex locked, so it must not call held() or release() of
            // the same guard. The short timed wait is what gets it asked again, since nothing
            // notifies when its answer changes.
            while (!state->released && !(state->releaseWhen && state->releaseWhen()) &&
                   std::chrono::steady_clock::now() < deadline)
                state->changed.wait_for(lock, std::chrono::milliseconds(1));
            --state->inside;
            state->changed.notify_all();
        }
        // The real sync runs after the lock is dropped, so a slow disk blocks neither held() nor
        // the destructor.
        return ::fdatasync(fd);
    });
}

SyncHold::~SyncHold()
{
    {
        std::unique_lock lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
        // Waiting gives up the mutex, which the hook needs in order to wake, count itself out and
        // leave.
        m_state->changed.wait_for(lock, std::chrono::seconds(30),
                                  [this] { return m_state->inside == 0; });
    }
    SafeFileWriter::setDataSyncForTests({});
}

bool SyncHold::held() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->held;
}

void SyncHold::release()
{
    std::lock_guard lock(m_state->mutex);
    m_state->released = true;
    m_state->changed.notify_all();
}

int runWithByteArguments(const QString& program, const QString& folder,
                         const QList<QByteArray>& arguments, QByteArray& errors)
{
    // Each round drops the first argument and appends its decoded form, so the order survives: a
    // b, then b A, then A B. The emulator variable is unquoted on purpose: unset it vanishes, and
    // with options it splits into words. exec makes the exit code the program's own. Command
    // substitution strips newlines at an argument's end.
    const QString script = QStringLiteral(
        "program=$1; shift\n"
        "for argument do shift; set -- \"$@\" \"$(printf '%b' \"$argument\")\"; done\n"
        "exec $TXTMERGE_TEST_EMULATOR \"$program\" \"$@\"\n");
    QStringList shellArguments{QStringLiteral("-c"), script, QStringLiteral("sh"), program};
    for (const QByteArray& argument : arguments) {
        QString escaped;
        // Every byte is escaped, even plain letters: 0xD6 is 214, octal 326, and becomes \0326.
        // Without the cast to uchar a signed char would extend to a much larger number.
        for (const char byte : argument)
            escaped += QStringLiteral("\\0%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        shellArguments << escaped;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), shellArguments);
    // Also false when the shell cannot start; errors is then left as it was. A program ended by a
    // signal gives -1 too, but with errors filled.
    if (!process.waitForFinished(60'000))
        return -1;
    errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

bool writeNative(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), content.size()) == content.size();
    // close comes first in the condition, so the descriptor is closed even after a failed or short
    // write.
    return ::close(fd) == 0 && written;
}

bool removeNativeTree(const QByteArray& path)
{
    // Deepest first, links as links.
    const auto remove = [](const char* name, const struct stat*, int, FTW*) {
        return ::remove(name);
    };
    // The first name that cannot be removed stops the walk and gives false, as does a path that
    // does not exist. At most 16 folders are held open at once.
    return ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

int nonAsciiBytes(const QByteArray& bytes)
{
    // Whether char is signed differs between targets.
    return int(std::count_if(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

QByteArray hexBytes(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

QStringList linesOf(const LineList& list)
{
    QStringList lines;
    for (qsizetype i = 0; i < list.Count(); ++i)
        lines << list.Strings(i);
    return lines;
}

LineList listOf(const QStringList& lines)
{
    LineList list;
    for (const QString& line : lines)
        list.Add(line);
    return list;
}

QByteArray utf8Output(const QStringList& lines)
{
    QByteArray bytes = hexBytes("EF BB BF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool makeUnreadable(const QString& path)
{
    if (::geteuid() != 0) {
        writeBytes(path, "secret\n");
        return QFile::setPermissions(path, {});
    }
    if (!QFile::link(QStringLiteral("/proc/sys/vm/drop_caches"), path) || !IsRegularFile(path))
        return false;
    // Opening is tried for real: if it succeeds, the link is no use as an unreadable file and the
    // caller gets false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

FileSizeLimit::FileSizeLimit(rlim_t maxBytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0)
        return;
    struct rlimit limited = m_old;
    limited.rlim_cur = maxBytes;
    // Ignored before the limit drops, so that no write can raise the signal in between. Only the
    // soft limit is lowered, which lets the destructor raise it again without privileges.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_active)
        ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

AddressSpaceLimit::AddressSpaceLimit(std::uint64_t headroom)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly) || ::getrlimit(RLIMIT_AS, &m_old) != 0)
        return;
    // The first field is the mapped size in pages: 50,000 pages of 4096 bytes make 204,800,000
    // bytes, to which headroom is added. Text that is no number gives 0 and leaves the limit
    // alone.
    const std::uint64_t pages = statm.readAll().split(' ').value(0).toULongLong();
    if (pages == 0)
        return;
    m_limit = pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) + headroom;
    struct rlimit limited = m_old;
    limited.rlim_cur = rlim_t(m_limit);
    m_set = ::setrlimit(RLIMIT_AS, &limited) == 0;
    if (!m_set)
        return;
    // A block larger than the headroom cannot be mapped where the limit holds.
    void* probe = std::malloc(std::size_t(headroom + (std::uint64_t(64) << 20)));
    // With a headroom of 256 MiB the probe asks for 320 MiB. If it succeeds, the limit is not
    // held, yet m_set stays true and the destructor still restores the old value.
    m_enforced = probe == nullptr;
    std::free(probe);
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    if (m_set)
        ::setrlimit(RLIMIT_AS, &m_old);
}

QByteArray pngDeclaring(quint32 width, quint32 height)
{
    const auto chunk = [](const char* kind, const QByteArray& data) {
        QByteArray bytes;
        const auto be32 = [&bytes](quint32 value) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.append(char(value >> shift));
        };
        // The length counts the data alone, while the checksum covers the kind and the data: for
        // the header, a length of 13 and a checksum over 17 bytes.
        be32(quint32(data.size()));
        const QByteArray body = QByteArray(kind) + data;
        bytes += body;
        be32(quint32(
            crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
        return bytes;
    };
    QByteArray header;
    for (quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char(value >> shift));
    // The explicit size keeps the zero bytes, at which a plain C string would end. The image data
    // below is 4096 bytes whatever the header says: at width 100 a row takes 301 bytes, so 13 full
    // rows.
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    // qCompress puts the length before zlib's stream.
    return "\x89PNG\r\n\x1A\n" + chunk("IHDR", header) +
           chunk("IDAT", qCompress(QByteArray(4096, '\0')).mid(4)) + chunk("IEND", {});
}

} // namespace txtmerge

#include "MemoryBudget.h"

#include "KernelFile.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace txtmerge {

namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

QByteArray contentOf(const QString& path)
{
    return ReadKernelFile(path);
}

// The number in a small system file, or after label in it; nothing when there is none ("max").
std::optional<std::uint64_t> numberIn(const QString& path, const QByteArray& label = {})
{
    QByteArray text = contentOf(path);
    if (!label.isEmpty()) {
        const qsizetype at = text.startsWith(label) ? 0 : text.indexOf('\n' + label);
        if (at < 0)
            return std::nullopt;
        text = text.mid(text.indexOf(label, at) + label.size());
        text.truncate(text.indexOf('\n'));
    }
    bool ok = false;
    const std::uint64_t value = text.trimmed().split(' ').first().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The files of one version of the memory controller. A group's usage counts its page cache, which
// a warm cache keeps near the limit; the inactive file pages of it the kernel drops before it
// refuses memory, so they are taken off the usage (by the first key memory.stat holds).
struct GroupFiles
{
    const char* limit;
    const char* usage;
    const char* reclaimable[2];
};
const GroupFiles version2{"memory.max", "memory.current", {"inactive_file ", nullptr}};
// The total_ figure is the group's and its children's, as usage_in_bytes is; older kernels
// have only the group's own.
const GroupFiles version1{
    "memory.limit_in_bytes", "memory.usage_in_bytes", {"total_inactive_file ", "inactive_file "}};

// What the limit of the group at path under root leaves, and the same for each group above it, up
// to root itself (a container's own group, where the limit of a container shows).
std::uint64_t groupHeadroom(const QString& root, QString path, const GroupFiles& files)
{
    std::uint64_t headroom = unlimited;
    for (;;) {
        const QString group = root + path + u'/';
        const auto limit = numberIn(group + files.limit);
        // Version 1 writes "no limit" as a number near 2^63.
        if (limit && *limit < (std::uint64_t(1) << 60)) {
            std::uint64_t used = numberIn(group + files.usage).value_or(0);
            for (const char* key : files.reclaimable) {
                if (!key)
                    break;
                if (const auto cache = numberIn(group + "memory.stat", key)) {
                    used -= std::min(used, *cache);
                    break;
                }
            }
            headroom = std::min(headroom, *limit - std::min(*limit, used));
        }
        if (path.isEmpty())
            return headroom;
        path.truncate(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
    }
}

// The process's own groups, from /proc/self/cgroup: "0::/path" for version 2, and
// "N:memory:/path" (or "N:cpu,memory:/path") for version 1's memory controller.
std::uint64_t cgroupHeadroom(const MemorySources& sources)
{
    std::uint64_t headroom = unlimited;
    const QList<QByteArray> lines = contentOf(sources.selfCgroup).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        QString path = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
        while (path.endsWith(u'/'))
            path.chop(1);
        if (fields[0] == "0" && fields[1].isEmpty()) {
            headroom = std::min(headroom, groupHeadroom(sources.cgroupRoot, path, version2));
        } else if (fields[1].split(',').contains("memory")) {
            headroom =
                std::min(headroom, groupHeadroom(sources.cgroupRoot + "/memory", path, version1));
        }
    }
    return headroom;
}

std::uint64_t softLimit(int resource)
{
    struct rlimit limit;
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unlimited;
    return std::uint64_t(limit.rlim_cur);
}

// The address space the process maps: the sum of its mappings. (VmSize would say the same, but
// under qemu-user only the maps show the emulated program's own.)
std::uint64_t mappedBytes(const QString& maps)
{
    // A line a mapping, and a process has thousands at most.
    const QByteArray text = ReadKernelFile(maps, qsizetype(16) << 20);
    std::uint64_t total = 0;
    for (const QByteArray& line : text.split('\n')) {
        // "start-end perms offset ..."
        const qsizetype dash = line.indexOf('-'), blank = line.indexOf(' ');
        bool startOk = false, endOk = false;
        const std::uint64_t start = line.left(dash).toULongLong(&startOk, 16);
        const std::uint64_t end = line.mid(dash + 1, blank - dash - 1).toULongLong(&endOk, 16);
        if (dash > 0 && blank > dash && startOk && endOk && end > start)
            total += end - start;
    }
    return total;
}

// A third of what is left between a limit and what the process has taken of it.
std::uint64_t addressHeadroom(std::uint64_t limit, std::uint64_t used)
{
    if (limit == unlimited)
        return unlimited;
    return (limit - std::min(limit, used)) / 3;
}

} // namespace

std::uint64_t AvailableMemory(const MemorySources& sources)
{
    std::uint64_t available = unlimited;
    if (const auto kib = numberIn(sources.meminfo, "MemAvailable:"))
        available = *kib * 1024;
    else if (const long pages = ::sysconf(_SC_AVPHYS_PAGES); pages > 0)
        available = std::uint64_t(pages) * std::uint64_t(::sysconf(_SC_PAGESIZE));
    available = std::min(available, cgroupHeadroom(sources));
    available = std::min(available, AvailableAddressSpace(sources));
    if (const std::uint64_t data = softLimit(RLIMIT_DATA); data != unlimited) {
        const std::uint64_t used = numberIn(sources.selfStatus, "VmData:").value_or(0) * 1024;
        available = std::min(available, addressHeadroom(data, used));
    }
    return available;
}

std::uint64_t AvailableAddressSpace(const MemorySources& sources)
{
    std::uint64_t addressSpace = softLimit(RLIMIT_AS);
    if constexpr (sizeof(void*) < 8)
        addressSpace = std::min(addressSpace, std::uint64_t(3) << 30); // a 32-bit process's
    if (addressSpace == unlimited)
        return unlimited;
    return addressHeadroom(addressSpace, mappedBytes(sources.selfMaps));
}

std::optional<std::uint64_t> ParseMemorySize(const QString& text)
{
    QString number = text.trimmed();
    int shift = 0;
    if (!number.isEmpty()) {
        switch (number.back().toUpper().unicode()) {
        case u'K':
            shift = 10;
            break;
        case u'M':
            shift = 20;
            break;
        case u'G':
            shift = 30;
            break;
        default:
            break;
        }
        if (shift)
            number.chop(1);
    }
    bool ok = false;
    const qulonglong value = number.toULongLong(&ok);
    if (!ok || value == 0 || value > (unlimited >> shift) || number.startsWith(u'+'))
        return std::nullopt;
    return std::uint64_t(value) << shift;
}

} // namespace txtmerge

#include "UsableProcessors.h"

#include "KernelFile.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sched.h>
#include <thread>

namespace txtmerge {

namespace {

constexpr unsigned unlimited = std::numeric_limits<unsigned>::max();

// Processors of the affinity mask, which may be larger than the static set's 1024.
unsigned affinityProcessors()
{
    for (int processors = CPU_SETSIZE; processors <= (1 << 20); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(std::size_t(processors));
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(std::size_t(processors));
        CPU_ZERO_S(size, set);
        const int result = ::sched_getaffinity(0, size, set);
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0)
            return unsigned(std::max(count, 1));
        if (errno != EINVAL)
            break;
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Quota over period, rounded up; unlimited for no quota ("max", or -1 in version 1).
unsigned processorsOfQuota(const QByteArray& quota, const QByteArray& period)
{
    bool quotaOk = false, periodOk = false;
    const qlonglong q = quota.trimmed().toLongLong(&quotaOk);
    const qlonglong p = period.trimmed().toLongLong(&periodOk);
    if (!quotaOk || !periodOk || q <= 0 || p <= 0)
        return unlimited;
    return unsigned(std::min<qlonglong>((q + p - 1) / p, qlonglong(unlimited - 1)));
}

// The smallest quota of the group at path under root and of each group above it.
unsigned groupProcessors(const QString& root, QString path, bool version2)
{
    unsigned processors = unlimited;
    for (;;) {
        const QString group = root + path + u'/';
        if (version2) {
            // "200000 100000", or "max 100000" for none.
            const QList<QByteArray> fields =
                ReadKernelFile(group + QStringLiteral("cpu.max")).simplified().split(' ');
            if (fields.size() == 2)
                processors = std::min(processors, processorsOfQuota(fields[0], fields[1]));
        } else {
            processors = std::min(processors,
                                  processorsOfQuota(ReadKernelFile(group + "cpu.cfs_quota_us"),
                                                    ReadKernelFile(group + "cpu.cfs_period_us")));
        }
        if (path.isEmpty())
            return processors;
        path.truncate(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
    }
}

// The process's own groups, from /proc/self/cgroup: "0::/path" for version 2, and
// "N:cpu,cpuacct:/path" for version 1's processor controller, mounted under the names of the
// controllers it holds.
unsigned quotaProcessors(const ProcessorSources& sources)
{
    unsigned processors = unlimited;
    for (const QByteArray& line : ReadKernelFile(sources.selfCgroup).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        QString path = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
        while (path.endsWith(u'/'))
            path.chop(1);
        if (fields[0] == "0" && fields[1].isEmpty()) {
            processors = std::min(processors, groupProcessors(sources.cgroupRoot, path, true));
        } else if (fields[1].split(',').contains("cpu")) {
            const QString mount = sources.cgroupRoot + u'/' + QString::fromUtf8(fields[1]);
            processors = std::min(processors, groupProcessors(mount, path, false));
        }
    }
    return processors;
}

} // namespace

unsigned UsableProcessors(const ProcessorSources& sources)
{
    return std::max(1u, std::min(affinityProcessors(), quotaProcessors(sources)));
}

} // namespace txtmerge

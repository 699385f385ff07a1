#pragma once

#include <QString>

namespace txtmerge {

// Where the limits on the processors are read; tests point them at files of their own.
struct ProcessorSources
{
    QString selfCgroup = QStringLiteral("/proc/self/cgroup");
    QString cgroupRoot = QStringLiteral("/sys/fs/cgroup"); // v2 here, v1 under cpu,cpuacct/
};

// How many processors this process can keep busy at once: those its affinity allows (taskset,
// a container's cpuset), fewer when the processor quota of its control group or of a group
// above it allows less time than that (version 2's cpu.max, version 1's cpu.cfs_quota_us over
// cpu.cfs_period_us), rounded up; at least 1. hardware_concurrency() counts the machine's
// processors whatever the process may use: in a container given 2 of 16 it would start 16
// threads to share 2.
unsigned UsableProcessors(const ProcessorSources& sources = {});

} // namespace txtmerge

#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace txtmerge {

// Where the figures of the memory budget are read; tests point them at files of their own.
struct MemorySources
{
    QString meminfo = QStringLiteral("/proc/meminfo");
    QString selfStatus = QStringLiteral("/proc/self/status");
    QString selfMaps = QStringLiteral("/proc/self/maps");
    QString selfCgroup = QStringLiteral("/proc/self/cgroup");
    QString cgroupRoot = QStringLiteral("/sys/fs/cgroup"); // v2 here, v1 under memory/
};

// Bytes of memory this process may still take without pushing the system into swapping or
// running into a limit: the smallest of what the system reports as available, what the memory
// limits of the process's own control group and of each group above it leave (version 2 and
// version 1; a group's inactive file cache, which the kernel reclaims, counts as free), and what
// the address-space and data limits (ulimit -v, -d) leave of what the process maps already. Address
// space is also counted on a 32-bit target, whose 4 GiB run out long before the memory does. A
// buffer that grows holds its old and its new range at once for a moment, so of the address space
// left only a third is counted.
std::uint64_t AvailableMemory(const MemorySources& sources = {});
// The part of that figure the address space alone leaves (ulimit -v, a 32-bit process's own):
// a third of what is left; UINT64_MAX without a limit.
std::uint64_t AvailableAddressSpace(const MemorySources& sources = {});

// A size as a user writes it: bytes, or a number with the suffix K, M or G (powers of 1024), as
// in "512M". Nothing for anything else, zero included.
std::optional<std::uint64_t> ParseMemorySize(const QString& text);

} // namespace txtmerge

#pragma once

#include <cstddef>
#include <cstdint>

// XXH3 from libxxhash, compiled in here rather than called in the shared library: most lines are
// short, and inlined the hash of a short line costs about half as many instructions.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace txtmerge {

// The hash of a line's stored bytes: XXH3, seeded with a key drawn at random for each run, so
// that a file cannot choose lines that all land in one place without knowing it.
namespace linehash {

inline std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t key)
{
    return XXH3_64bits_withSeed(data, size, key);
}

// A key for one run.
std::uint64_t randomKey();

} // namespace linehash

} // namespace txtmerge

#pragma once

#include <cstddef>
#include <cstdint>

namespace txtmerge {

// The hash of a line's stored bytes: XXH3 from libxxhash, seeded with a key drawn at random for
// each run, so that a file cannot choose lines that all land in one place without knowing it.
namespace linehash {

std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t key);

// A key for one run.
std::uint64_t randomKey();

} // namespace linehash

} // namespace txtmerge

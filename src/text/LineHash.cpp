#include "LineHash.h"

#include <xxhash.h>

#include <random>

namespace txtmerge::linehash {

std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t key)
{
    return XXH3_64bits_withSeed(data, size, key);
}

std::uint64_t randomKey()
{
    std::random_device source;
    return (std::uint64_t(source()) << 32) ^ source();
}

} // namespace txtmerge::linehash

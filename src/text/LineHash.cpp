/*
 * Joins two draws from the system's random source into one 64-bit key.
 */
#include "LineHash.h"

#include <random>

namespace txtmerge::linehash {

std::uint64_t randomKey()
{
    std::random_device source;
    return (std::uint64_t(source()) << 32) ^ source();
}

} // namespace txtmerge::linehash

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace txtmerge {

// A fast 64-bit hash of a run of bytes (multiply-and-fold, 16 bytes a step), keyed: a key drawn
// at random for each run keeps a file from choosing lines that all land in one place.
namespace linehash {

inline std::uint64_t read64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t read32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint64_t fold(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t key = 0)
{
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                            k2 = 0x8ebc6af09c88c6e3ull;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t seed = k2 ^ size ^ key;
    std::size_t left = size;
    while (left > 16) {
        seed = fold(read64(p) ^ k0, read64(p + 8) ^ seed);
        p += 16;
        left -= 16;
    }
    std::uint64_t a = 0, b = 0;
    if (left >= 8) {
        a = read64(p);
        b = read64(p + left - 8);
    } else if (left >= 4) {
        a = read32(p);
        b = read32(p + left - 4);
    } else if (left > 0) {
        a = (std::uint64_t(p[0]) << 16) | (std::uint64_t(p[left >> 1]) << 8) | p[left - 1];
    }
    return fold(a ^ k1 ^ seed, b ^ k0 ^ size ^ key);
}

// A key for one run.
std::uint64_t randomKey();

} // namespace linehash

} // namespace txtmerge

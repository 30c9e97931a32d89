#include "duplicat/crc.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Slicing by 16: table k maps a byte to its contribution k bytes further on, so sixteen
// input bytes are folded per step with sixteen independent look-ups.
constexpr int kSlices = 16;
using Tables = std::array<std::array<uint64_t, 256>, kSlices>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint64_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ crc::kReflectedPolynomial : value >> 1;
        t[0][i] = value;
    }
    for (int k = 1; k < kSlices; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

inline uint64_t load64(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

inline uint64_t fold8(uint64_t v, int base)
{
    return kTables[base + 7][v & 0xFF] ^ kTables[base + 6][(v >> 8) & 0xFF] ^
           kTables[base + 5][(v >> 16) & 0xFF] ^ kTables[base + 4][(v >> 24) & 0xFF] ^
           kTables[base + 3][(v >> 32) & 0xFF] ^ kTables[base + 2][(v >> 40) & 0xFF] ^
           kTables[base + 1][(v >> 48) & 0xFF] ^ kTables[base][v >> 56];
}

uint64_t update(uint64_t value, const unsigned char *p, uint64_t size)
{
    while (size >= 16) {
        value = fold8(load64(p) ^ value, 8) ^ fold8(load64(p + 8), 0);
        p += 16;
        size -= 16;
    }
    while (size--)
        value = kTables[0][(value ^ *p++) & 0xFF] ^ (value >> 8);
    return value;
}

} // namespace

uint64_t crc::crc64(const void *buffer, uint32_t size)
{
    return crc64Buffer(buffer, size, true, 0);
}

uint64_t crc::crc64Buffer(const void *buffer, uint32_t size, bool isHead, uint64_t previous)
{
    if (!buffer)
        return 0;
    return update(isHead ? kInitial : previous, static_cast<const unsigned char *>(buffer), size);
}

#include "duplicat/crc.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

uint64_t tableUpdate(uint64_t value, const unsigned char *p, uint64_t size)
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

#if defined(__x86_64__)

// x^n mod P, bit-reflected (bit 63 is x^0): what multiplying by x^n does to a remainder.
constexpr uint64_t powerOfX(int n)
{
    uint64_t value = 1ull << 63;
    while (n--)
        value = (value & 1) ? (value >> 1) ^ crc::kReflectedPolynomial : value >> 1;
    return value;
}

// Folding by carry-less multiplication. Sixteen bytes X = H x^64 + L (H the first eight)
// followed by n bits more are worth H (x^(n+64) mod P) + L (x^n mod P), a 128-bit value: the
// bytes ahead fold onto those behind them without changing the remainder. A reflected
// product comes out one bit short, hence the constants of x^(n+63) and x^(n-1).
inline __attribute__((target("pclmul,sse2"))) __m128i foldOnto(__m128i x, __m128i constants, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00), _mm_clmulepi64_si128(x, constants, 0x11)),
                         next);
}

__attribute__((target("pclmul,sse2"))) uint64_t foldingUpdate(uint64_t value, const unsigned char *p, uint64_t size)
{
    constexpr size_t kLane = 16;
    constexpr size_t kLanes = 4;
    if (size < kLane * kLanes)
        return tableUpdate(value, p, size);
    const auto load = [](const unsigned char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
    const __m128i over512 = _mm_set_epi64x(static_cast<long long>(powerOfX(511)), static_cast<long long>(powerOfX(575)));
    const __m128i over128 = _mm_set_epi64x(static_cast<long long>(powerOfX(127)), static_cast<long long>(powerOfX(191)));

    // The running remainder enters as the first eight bytes' partner, as in the table method.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi64_si128(static_cast<long long>(value)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += kLane * kLanes;
    size -= kLane * kLanes;
    // Four independent lanes keep the multiplier busy while each product is on its way.
    while (size >= kLane * kLanes) {
        x0 = foldOnto(x0, over512, load(p));
        x1 = foldOnto(x1, over512, load(p + 16));
        x2 = foldOnto(x2, over512, load(p + 32));
        x3 = foldOnto(x3, over512, load(p + 48));
        p += kLane * kLanes;
        size -= kLane * kLanes;
    }
    __m128i x = foldOnto(foldOnto(foldOnto(x0, over128, x1), over128, x2), over128, x3);
    for (; size >= kLane; p += kLane, size -= kLane)
        x = foldOnto(x, over128, load(p));
    // The sixteen bytes left stand for the whole message so far: their CRC from nothing,
    // continued over the tail, is the message's.
    alignas(16) unsigned char rest[kLane];
    _mm_store_si128(reinterpret_cast<__m128i *>(rest), x);
    return tableUpdate(tableUpdate(0, rest, kLane), p, size);
}

bool hasFolding()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}

#else

uint64_t foldingUpdate(uint64_t value, const unsigned char *p, uint64_t size)
{
    return tableUpdate(value, p, size);
}

bool hasFolding()
{
    return false;
}

#endif

uint64_t fastestUpdate(uint64_t value, const unsigned char *p, uint64_t size)
{
    static const auto update = hasFolding() ? foldingUpdate : tableUpdate;
    return update(value, p, size);
}

} // namespace

bool crc::runs(Method method)
{
    return method == Method::Table || hasFolding();
}

uint64_t crc::update(Method method, uint64_t value, const void *buffer, size_t size)
{
    const auto *p = static_cast<const unsigned char *>(buffer);
    return method == Method::Folding ? foldingUpdate(value, p, size) : tableUpdate(value, p, size);
}

uint64_t crc::crc64(const void *buffer, uint32_t size)
{
    return crc64Buffer(buffer, size, true, 0);
}

uint64_t crc::crc64Buffer(const void *buffer, uint32_t size, bool isHead, uint64_t previous)
{
    if (!buffer)
        return 0;
    return fastestUpdate(isHead ? kInitial : previous, static_cast<const unsigned char *>(buffer), size);
}

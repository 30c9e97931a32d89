#include "duplicates/Crc64.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#include <asm/hwcap.h>
#include <sys/auxv.h>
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
            value = (value & 1) ? (value >> 1) ^ Crc64::kReflectedPolynomial : value >> 1;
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
    return kTables[base + 7][v & 0xFF] ^ kTables[base + 6][(v >> 8) & 0xFF] ^ kTables[base + 5][(v >> 16) & 0xFF]
           ^ kTables[base + 4][(v >> 24) & 0xFF] ^ kTables[base + 3][(v >> 32) & 0xFF]
           ^ kTables[base + 2][(v >> 40) & 0xFF] ^ kTables[base + 1][(v >> 48) & 0xFF] ^ kTables[base][v >> 56];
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

// x^n mod P, bit-reflected (bit 63 is x^0): what multiplying by x^n does to a remainder.
constexpr uint64_t powerOfX(int n)
{
    uint64_t value = 1ull << 63;
    while (n--)
        value = (value & 1) ? (value >> 1) ^ Crc64::kReflectedPolynomial : value >> 1;
    return value;
}

// Sixteen bytes in a register, and what the folding below needs of it: the multiplier's
// instructions are enabled per function, so the rest of the file builds for any processor of
// the family, and the choice is made at run time.
#if defined(__x86_64__)

#define FOLDING_TARGET __attribute__((target("pclmul,sse2")))
using Lane = __m128i;

FOLDING_TARGET inline Lane loadLane(const unsigned char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

FOLDING_TARGET inline void storeLane(unsigned char *at, Lane x)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(at), x);
}

// `low` in the first eight bytes, `high` in the last.
FOLDING_TARGET inline Lane laneOf(uint64_t low, uint64_t high)
{
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

FOLDING_TARGET inline Lane xorLanes(Lane a, Lane b)
{
    return _mm_xor_si128(a, b);
}

// Each half of x times the same half of the constants, carry-less.
FOLDING_TARGET inline Lane lowProduct(Lane x, Lane constants)
{
    return _mm_clmulepi64_si128(x, constants, 0x00);
}

FOLDING_TARGET inline Lane highProduct(Lane x, Lane constants)
{
    return _mm_clmulepi64_si128(x, constants, 0x11);
}

bool hasFolding()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}

#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

// GCC 12 declares PMULL's intrinsics under "+crypto", clang under "aes"; only the
// multiplier is used.
#if defined(__clang__)
#define FOLDING_TARGET __attribute__((target("aes")))
#else
#define FOLDING_TARGET __attribute__((target("+crypto")))
#endif
using Lane = uint64x2_t;

FOLDING_TARGET inline Lane loadLane(const unsigned char *at)
{
    return vreinterpretq_u64_u8(vld1q_u8(at));
}

FOLDING_TARGET inline void storeLane(unsigned char *at, Lane x)
{
    vst1q_u8(at, vreinterpretq_u8_u64(x));
}

FOLDING_TARGET inline Lane laneOf(uint64_t low, uint64_t high)
{
    return vcombine_u64(vcreate_u64(low), vcreate_u64(high));
}

FOLDING_TARGET inline Lane xorLanes(Lane a, Lane b)
{
    return veorq_u64(a, b);
}

FOLDING_TARGET inline Lane lowProduct(Lane x, Lane constants)
{
    return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_u64(x, 0), vgetq_lane_u64(constants, 0)));
}

FOLDING_TARGET inline Lane highProduct(Lane x, Lane constants)
{
    return vreinterpretq_u64_p128(vmull_high_p64(vreinterpretq_p64_u64(x), vreinterpretq_p64_u64(constants)));
}

bool hasFolding()
{
    static const bool has = (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0;
    return has;
}

#endif

#if defined(FOLDING_TARGET)

// Folding by carry-less multiplication. Sixteen bytes X = H x^64 + L (H the first eight)
// followed by n bits more are worth H (x^(n+64) mod P) + L (x^n mod P), a 128-bit value: the
// bytes ahead fold onto those behind them without changing the remainder. A reflected
// product comes out one bit short, hence the constants of x^(n+63) and x^(n-1).
FOLDING_TARGET inline Lane foldOnto(Lane x, Lane constants, Lane next)
{
    return xorLanes(xorLanes(lowProduct(x, constants), highProduct(x, constants)), next);
}

FOLDING_TARGET uint64_t foldingUpdate(uint64_t value, const unsigned char *p, uint64_t size)
{
    constexpr size_t kLane = 16;
    constexpr size_t kLanes = 4;
    if (size < kLane * kLanes)
        return tableUpdate(value, p, size);
    constexpr uint64_t low512 = powerOfX(575), high512 = powerOfX(511), low128 = powerOfX(191), high128 = powerOfX(127);
    const Lane over512 = laneOf(low512, high512);
    const Lane over128 = laneOf(low128, high128);

    // The running remainder enters as the first eight bytes' partner, as in the table method.
    Lane x0 = xorLanes(loadLane(p), laneOf(value, 0));
    Lane x1 = loadLane(p + 16), x2 = loadLane(p + 32), x3 = loadLane(p + 48);
    p += kLane * kLanes;
    size -= kLane * kLanes;
    // Four independent lanes keep the multiplier busy while each product is on its way.
    while (size >= kLane * kLanes) {
        x0 = foldOnto(x0, over512, loadLane(p));
        x1 = foldOnto(x1, over512, loadLane(p + 16));
        x2 = foldOnto(x2, over512, loadLane(p + 32));
        x3 = foldOnto(x3, over512, loadLane(p + 48));
        p += kLane * kLanes;
        size -= kLane * kLanes;
    }
    Lane x = foldOnto(foldOnto(foldOnto(x0, over128, x1), over128, x2), over128, x3);
    for (; size >= kLane; p += kLane, size -= kLane)
        x = foldOnto(x, over128, loadLane(p));
    // The sixteen bytes left stand for the whole message so far: their CRC from nothing,
    // continued over the tail, is the message's.
    unsigned char rest[kLane];
    storeLane(rest, x);
    return tableUpdate(tableUpdate(0, rest, kLane), p, size);
}

#else

// Without a carry-less multiplier only the table runs.
constexpr auto foldingUpdate = tableUpdate;
bool hasFolding()
{
    return false;
}

#endif

#if defined(__x86_64__)

// The same folding four lanes at a time in 64-byte registers, 256 bytes a step.
inline __attribute__((target("avx512f,vpclmulqdq"))) __m512i foldOnto(__m512i x, __m512i constants, __m512i next)
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, constants, 0x00),
                                     _mm512_clmulepi64_epi128(x, constants, 0x11), next, 0x96); // a ^ b ^ c
}

__attribute__((target("avx512f,vpclmulqdq,pclmul,sse2"))) uint64_t
wideFoldingUpdate(uint64_t value, const unsigned char *p, uint64_t size)
{
    constexpr size_t kStep = 4 * 64;
    if (size < kStep)
        return foldingUpdate(value, p, size);
    constexpr auto high2048 = static_cast<long long>(powerOfX(2047)), low2048 = static_cast<long long>(powerOfX(2111));
    constexpr auto high512 = static_cast<long long>(powerOfX(511)), low512 = static_cast<long long>(powerOfX(575));
    const __m512i over2048 =
        _mm512_set_epi64(high2048, low2048, high2048, low2048, high2048, low2048, high2048, low2048);
    const __m512i over512 = _mm512_set_epi64(high512, low512, high512, low512, high512, low512, high512, low512);
    constexpr uint64_t low128 = powerOfX(191), high128 = powerOfX(127);
    const Lane over128 = laneOf(low128, high128);

    __m512i x0 = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_zextsi128_si512(laneOf(value, 0)));
    __m512i x1 = _mm512_loadu_si512(p + 64), x2 = _mm512_loadu_si512(p + 128), x3 = _mm512_loadu_si512(p + 192);
    p += kStep;
    size -= kStep;
    while (size >= kStep) {
        x0 = foldOnto(x0, over2048, _mm512_loadu_si512(p));
        x1 = foldOnto(x1, over2048, _mm512_loadu_si512(p + 64));
        x2 = foldOnto(x2, over2048, _mm512_loadu_si512(p + 128));
        x3 = foldOnto(x3, over2048, _mm512_loadu_si512(p + 192));
        p += kStep;
        size -= kStep;
    }
    // Its four lanes are 64 bytes of the message: they fold one onto the next.
    alignas(64) unsigned char lanes[64];
    _mm512_store_si512(lanes, foldOnto(foldOnto(foldOnto(x0, over512, x1), over512, x2), over512, x3));
    Lane y = loadLane(lanes);
    for (int i = 1; i < 4; ++i)
        y = foldOnto(y, over128, loadLane(lanes + 16 * i));
    for (; size >= 16; p += 16, size -= 16)
        y = foldOnto(y, over128, loadLane(p));
    unsigned char rest[16];
    storeLane(rest, y);
    return tableUpdate(tableUpdate(0, rest, 16), p, size);
}

bool hasWideFolding()
{
    static const bool has = hasFolding() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
    return has;
}

#else

constexpr auto wideFoldingUpdate = tableUpdate;
bool hasWideFolding()
{
    return false;
}

#endif

uint64_t fastestUpdate(uint64_t value, const unsigned char *p, uint64_t size)
{
    static const auto update = hasWideFolding() ? wideFoldingUpdate : hasFolding() ? foldingUpdate : tableUpdate;
    return update(value, p, size);
}

} // namespace

bool Crc64::runs(Method method)
{
    switch (method) {
    case Method::Table:
        return true;
    case Method::Folding:
        return hasFolding();
    case Method::WideFolding:
        return hasWideFolding();
    }
    return false;
}

uint64_t Crc64::update(Method method, uint64_t value, const void *buffer, size_t size)
{
    const auto *p = static_cast<const unsigned char *>(buffer);
    switch (method) {
    case Method::Folding:
        return foldingUpdate(value, p, size);
    case Method::WideFolding:
        return wideFoldingUpdate(value, p, size);
    case Method::Table:
        break;
    }
    return tableUpdate(value, p, size);
}

uint64_t Crc64::crc64(const void *buffer, uint32_t size)
{
    return crc64Buffer(buffer, size, true, 0);
}

uint64_t Crc64::crc64Buffer(const void *buffer, uint32_t size, bool isHead, uint64_t previous)
{
    if (!buffer)
        return 0;
    return fastestUpdate(isHead ? kInitial : previous, static_cast<const unsigned char *>(buffer), size);
}

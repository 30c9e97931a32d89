/*
 * Computes the 64-bit CityHash of a byte string and uses it to name a program folder the way
 * `FirefoxProfile` matches [Install<hash>] sections. `cityHash64` picks a routine by length: up to
 * 16, up to 32 and up to 64 bytes each have their own, and longer input is folded in 64-byte
 * blocks through `weakHashLen32WithSeeds`. `of` hashes the folder's path as UTF-16 code units, low
 * byte first, and prints the result as 16 uppercase hexadecimal digits.
 */
#include "internet/InstallHash.h"

#include <QFile>

#include <utility>

namespace {

using Pair = std::pair<uint64_t, uint64_t>;

constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr uint64_t k3 = 0xc949d7c7509e6557ULL;
constexpr uint64_t kMul = 0x9ddfea08eb382d69ULL;

// The algorithm reads its input as little-endian words, whatever the machine.
uint64_t fetch64(const char *p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

uint32_t fetch32(const char *p)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

uint64_t rotate(uint64_t value, int shift)
{
    // A shift of zero is handled on its own because shifting a 64-bit value by 64 is undefined in
    // C++.
    return shift == 0 ? value : (value >> shift) | (value << (64 - shift));
}

uint64_t shiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

uint64_t hashLen16(uint64_t u, uint64_t v)
{
    uint64_t a = (u ^ v) * kMul;
    a ^= a >> 47;
    uint64_t b = (v ^ a) * kMul;
    b ^= b >> 47;
    return b * kMul;
}

uint64_t hashLen0to16(const char *s, size_t len)
{
    if (len > 8) {
        const uint64_t a = fetch64(s);
        const uint64_t b = fetch64(s + len - 8);
        // A rotation by at least one: len is 9 to 16 here.
        return hashLen16(a, rotate(b + len, int(len))) ^ b;
    }
    if (len >= 4) {
        const uint64_t a = fetch32(s);
        // For 4 to 8 bytes, the first and last four bytes are read, and they overlap when the
        // length is below 8.
        return hashLen16(len + (a << 3), fetch32(s + len - 4));
    }
    if (len > 0) {
        const uint8_t a = static_cast<uint8_t>(s[0]);
        // With 1 to 3 bytes, the first, middle and last bytes are mixed. For len 1 all three are
        // s[0].
        const uint8_t b = static_cast<uint8_t>(s[len >> 1]);
        const uint8_t c = static_cast<uint8_t>(s[len - 1]);
        const uint32_t y = uint32_t(a) + (uint32_t(b) << 8);
        const uint32_t z = uint32_t(len) + (uint32_t(c) << 2);
        return shiftMix(y * k2 ^ z * k3) * k2;
    }
    // Empty input hashes to a fixed value, and `s` is not read.
    return k2;
}

uint64_t hashLen17to32(const char *s, size_t len)
{
    // The first 16 and last 16 bytes are read, and they overlap for lengths below 32.
    const uint64_t a = fetch64(s) * k1;
    const uint64_t b = fetch64(s + 8);
    const uint64_t c = fetch64(s + len - 8) * k2;
    const uint64_t d = fetch64(s + len - 16) * k0;
    return hashLen16(rotate(a - b, 43) + rotate(c, 30) + d, a + rotate(b ^ k3, 20) - c + len);
}

uint64_t hashLen33to64(const char *s, size_t len)
{
    uint64_t z = fetch64(s + 24);
    uint64_t a = fetch64(s) + (len + fetch64(s + len - 16)) * k0;
    uint64_t b = rotate(a + z, 52);
    uint64_t c = rotate(a, 37);
    a += fetch64(s + 8);
    c += rotate(a, 7);
    a += fetch64(s + 16);
    const uint64_t vf = a + z;
    const uint64_t vs = b + rotate(a, 31) + c;
    a = fetch64(s + 16) + fetch64(s + len - 32);
    z = fetch64(s + len - 8);
    b = rotate(a + z, 52);
    c = rotate(a, 37);
    a += fetch64(s + len - 24);
    c += rotate(a, 7);
    a += fetch64(s + len - 16);
    const uint64_t wf = a + z;
    const uint64_t ws = b + rotate(a, 31) + c;
    const uint64_t r = shiftMix((vf + ws) * k2 + (wf + vs) * k0);
    return shiftMix(r * k0 + vs) * k2;
}

Pair weakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b)
{
    a += w;
    b = rotate(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    // The pair is the 32-byte block folded into two 64-bit seeds, which the long-input loop
    // carries from block to block.
    return {a + z, b + c};
}

Pair weakHashLen32WithSeeds(const char *s, uint64_t a, uint64_t b)
{
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a, b);
}

} // namespace

namespace InstallHash {

uint64_t cityHash64(const char *s, size_t len)
{
    if (len <= 16)
        return hashLen0to16(s, len);
    if (len <= 32)
        return hashLen17to32(s, len);
    if (len <= 64)
        return hashLen33to64(s, len);

    // Longer input: the end first, then 64-byte blocks from the start, keeping 56 bytes of state.
    uint64_t x = fetch64(s);
    uint64_t y = fetch64(s + len - 16) ^ k1;
    uint64_t z = fetch64(s + len - 56) ^ k0;
    // The last 64 bytes are mixed in before the loop, so the loop can leave off the tail.
    Pair v = weakHashLen32WithSeeds(s + len - 64, len, y);
    Pair w = weakHashLen32WithSeeds(s + len - 32, len * k1, k0);
    z += shiftMix(v.second) * k1;
    x = rotate(z + x, 39) * k1;
    y = rotate(y, 33) * k1;
    // This rounds len − 1 down to a multiple of 64, giving how many bytes the loop covers from the
    // start. For example, 100 bytes gives 64, so one block over bytes 0 to 63, while bytes 36 to
    // 99 were already taken above. For 128 bytes the loop also covers one block.
    len = (len - 1) & ~size_t(63);
    do {
        x = rotate(x + y + v.first + fetch64(s + 16), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y ^= v.first;
        z = rotate(z ^ w.first, 33);
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y);
        // x and z change roles on each block.
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z, hashLen16(v.second, w.second) + x);
}

QString of(const std::string &folder)
{
    // The folder is decoded from the local file-name encoding before it is split into UTF-16
    // units.
    const QString path = QFile::decodeName(QByteArray::fromStdString(folder));
    QByteArray units;
    units.reserve(path.size() * 2);
    for (const QChar unit : path) {
        // Each unit is stored low byte first, so "A" becomes the bytes 0x41 and 0x00.
        units.append(char(unit.unicode() & 0xff));
        units.append(char(unit.unicode() >> 8));
    }
    // The hash is padded to 16 digits, so 0x1F prints as "000000000000001F".
    return QString("%1").arg(cityHash64(units.constData(), size_t(units.size())), 16, 16, QLatin1Char('0')).toUpper();
}

} // namespace InstallHash

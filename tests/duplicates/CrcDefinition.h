#pragma once

#include "duplicates/Crc64.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// The CRC-64 by its definition, one bit at a time, independent of any table, and a sweep of
// one method against it. Plain C++: the arm64 check builds it without Qt or GoogleTest.
namespace crcdefinition {

inline uint64_t bitwise(const unsigned char *p, size_t n, uint64_t value)
{
    for (size_t i = 0; i < n; ++i) {
        value ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0x95AC9329AC4BC9B5ull : value >> 1;
    }
    return value;
}

struct Mismatch {
    size_t offset;
    size_t length;
};

// Lengths 0 to 4,096 starting at each offset a 64-byte load can have; the first `limit`
// that differ from the definition. The bytes are the same at every offset, so the definition
// is worked out once, a byte at a time. The method must run on this processor.
inline std::vector<Mismatch> mismatches(Crc64::Method method, size_t limit = 5)
{
    constexpr size_t kLongest = 4096;
    constexpr size_t kOffsets = 64;
    std::mt19937_64 random(11);
    std::vector<unsigned char> bytes(kLongest);
    for (auto &b : bytes)
        b = static_cast<unsigned char>(random());
    std::vector<uint64_t> expected(kLongest + 1, ~0ull);
    for (size_t n = 1; n <= kLongest; ++n)
        expected[n] = bitwise(&bytes[n - 1], 1, expected[n - 1]);

    std::vector<Mismatch> found;
    std::vector<unsigned char> shifted(kLongest + kOffsets);
    for (size_t offset = 0; offset < kOffsets; ++offset) {
        std::copy(bytes.begin(), bytes.end(), shifted.begin() + offset);
        for (size_t n = 0; n <= kLongest && found.size() < limit; ++n) {
            if (Crc64::update(method, ~0ull, shifted.data() + offset, n) != expected[n])
                found.push_back({offset, n});
        }
    }
    return found;
}

// A running value other than the start enters as the table method takes it.
inline bool continuesFromAnyValue(Crc64::Method method)
{
    std::vector<unsigned char> bytes(3000);
    std::mt19937_64 random(13);
    for (auto &b : bytes)
        b = static_cast<unsigned char>(random());
    constexpr uint64_t start = 0x0123456789ABCDEFull;
    return Crc64::update(method, start, bytes.data(), bytes.size()) == bitwise(bytes.data(), bytes.size(), start);
}

} // namespace crcdefinition

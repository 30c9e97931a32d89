/*
 * Checks the crc64 functions against a reference that works one bit at a time. It covers the
 * standard check value, empty and null input, single-byte table entries, chaining across any
 * split, and each implementation method at every length and alignment. The reference takes the
 * running value in and hands it back with no final inversion. An empty input started at all ones
 * stays all ones, so the reference composes with `crc64Buffer` chaining in the same way the
 * library does.
 */
#include "duplicat/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The definition, one bit at a time, independent of any table.
uint64_t bitwise(const unsigned char *p, size_t n, uint64_t value)
{
    // Reflected form: each bit shifts the value right, and the constant is xored in when the bit
    // shifted out was 1.
    for (size_t i = 0; i < n; ++i) {
        value ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0x95AC9329AC4BC9B5ull : value >> 1;
    }
    return value;
}

} // namespace

TEST(Crc, CheckValueEmptyAndAbsentBuffer)
{
    EXPECT_EQ(crc::crc64("123456789", 9), 0xCAA717168609F281ull);
    EXPECT_EQ(crc::crc64("", 0), 0xFFFFFFFFFFFFFFFFull);
    // A null buffer gives 0 whatever length is passed, both as a whole and as a continued buffer.
    EXPECT_EQ(crc::crc64(nullptr, 5), 0u);
    EXPECT_EQ(crc::crc64Buffer(nullptr, 5, false, 123), 0u);
    EXPECT_EQ(crc::crc64Buffer("x", 0, false, 0x1234), 0x1234u) << "no bytes keep the previous value";
    // With head set, the given previous value is replaced by the start value, so the result equals
    // `crc64` of the same bytes.
    EXPECT_EQ(crc::crc64Buffer("123456789", 9, true, 0x1234), 0xCAA717168609F281ull) << "head ignores the previous value";
}

TEST(Crc, TableEntries)
{
    // One byte fed to a value of 0 gives that byte's table entry.
    const std::pair<unsigned char, uint64_t> entries[] = {
        {0x00, 0x0000000000000000ull}, {0x01, 0x7AD870C830358979ull},
        {0x02, 0xF5B0E190606B12F2ull}, {0x80, 0x95AC9329AC4BC9B5ull}};
    // Tracing 0x80 from 0: seven shifts move the 1 down to bit 0, and the eighth shifts it out and
    // xors in the constant. That is why this entry equals the constant.
    for (auto [byte, entry] : entries)
        EXPECT_EQ(crc::crc64Buffer(&byte, 1, false, 0), entry) << int(byte);
}

TEST(Crc, FastPathEqualsTheDefinitionAndChainsAtAnySplit)
{
    std::mt19937_64 random(7);
    std::vector<unsigned char> data(70000);
    for (auto &b : data)
        b = static_cast<unsigned char>(random());
    // Lengths on either side of 8 and 16 reach the tail handling after any wide steps; 70,000 runs
    // well past them.
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(17), size_t(31),
                     size_t(33), size_t(255), size_t(1024), size_t(4099), size_t(70000)}) {
        const uint64_t whole = crc::crc64(data.data(), uint32_t(n));
        EXPECT_EQ(whole, bitwise(data.data(), n, ~0ull)) << n;
        for (size_t split : {size_t(0), size_t(1), n / 3, n / 2, n > 0 ? n - 1 : 0, n}) {
            if (split > n)
                continue;
            // Head is set, so the 0 passed in is ignored and `first` covers exactly the first
            // `split` bytes.
            const uint64_t first = crc::crc64Buffer(data.data(), uint32_t(split), true, 0);
            EXPECT_EQ(crc::crc64Buffer(data.data() + split, uint32_t(n - split), false, first), whole)
                << n << " split at " << split;
        }
    }
}

TEST(Crc, EveryMethodEqualsTheDefinitionAtEveryLengthAndAlignment)
{
    // Lengths 0 to 4,096 starting at each offset a 16-byte load can have. The bytes are the
    // same at every offset, so the definition is worked out once, a byte at a time.
    constexpr size_t kLongest = 4096;
    std::mt19937_64 random(11);
    std::vector<unsigned char> bytes(kLongest);
    for (auto &b : bytes)
        b = static_cast<unsigned char>(random());
    // `expected[n]` is the value after the first n bytes, built one byte on from `expected[n -
    // 1]`, so all 4,097 lengths cost a single pass.
    std::vector<uint64_t> expected(kLongest + 1, ~0ull);
    for (size_t n = 1; n <= kLongest; ++n)
        expected[n] = bitwise(&bytes[n - 1], 1, expected[n - 1]);

    std::vector<crc::Method> methods{crc::Method::Table};
    // Folding is tested only where `crc::runs` reports it can run here; the table method is always
    // tested.
    if (crc::runs(crc::Method::Folding))
        methods.push_back(crc::Method::Folding);
    else
        std::printf("this processor has no carry-less multiply: the folding method is not tested\n");
    // Sixteen spare bytes let the copy start at any offset up to 15 and still fit.
    std::vector<unsigned char> shifted(kLongest + 16);
    for (crc::Method method : methods) {
        for (size_t offset = 0; offset < 16; ++offset) {
            std::copy(bytes.begin(), bytes.end(), shifted.begin() + offset);
            int wrong = 0;
            // Stops after five mismatches per offset so one fault does not flood the output.
            for (size_t n = 0; n <= kLongest && wrong < 5; ++n) {
                const uint64_t value = crc::update(method, ~0ull, shifted.data() + offset, n);
                if (value != expected[n]) {
                    ++wrong;
                    ADD_FAILURE() << "method " << int(method) << ", offset " << offset << ", length " << n;
                }
            }
        }
        // A running value other than the start enters as the table method takes it.
        EXPECT_EQ(crc::update(method, 0x0123456789ABCDEFull, bytes.data(), 300),
                  bitwise(bytes.data(), 300, 0x0123456789ABCDEFull)) << int(method);
    }
}

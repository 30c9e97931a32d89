/*
 * Checks Crc64 against the bit-at-a-time definition: a known check value, empty and null input,
 * single-byte table entries, chaining across a split, and each method the processor runs at every
 * length and alignment.
 */
#include "CrcDefinition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

using crcdefinition::bitwise;

TEST(Crc, CheckValueEmptyAndAbsentBuffer)
{
    EXPECT_EQ(Crc64::crc64("123456789", 9), 0xCAA717168609F281ull);
    // No bytes leave the all-ones start as it is, which also shows that no final inversion is
    // applied.
    EXPECT_EQ(Crc64::crc64("", 0), 0xFFFFFFFFFFFFFFFFull);
    // A null buffer gives 0 whatever the length or previous value, unlike an empty buffer, which
    // keeps the previous value.
    EXPECT_EQ(Crc64::crc64(nullptr, 5), 0u);
    EXPECT_EQ(Crc64::crc64Buffer(nullptr, 5, false, 123), 0u);
    EXPECT_EQ(Crc64::crc64Buffer("x", 0, false, 0x1234), 0x1234u) << "no bytes keep the previous value";
    // Starting afresh here yields the same check value as the plain crc64 of these bytes above.
    EXPECT_EQ(Crc64::crc64Buffer("123456789", 9, true, 0x1234), 0xCAA717168609F281ull)
        << "head ignores the previous value";
}

TEST(Crc, TableEntries)
{
    // One byte fed to a value of 0 gives that byte's table entry.
    const std::pair<unsigned char, uint64_t> entries[] = {{0x00, 0x0000000000000000ull},
                                                          {0x01, 0x7AD870C830358979ull},
                                                          {0x02, 0xF5B0E190606B12F2ull},
                                                          {0x80, 0x95AC9329AC4BC9B5ull}};
    // For 0x80, the byte enters as 0x80, seven shifts bring it down to 1, and the eighth shift
    // xors in the polynomial, so that entry is the polynomial itself.
    for (auto [byte, entry] : entries)
        EXPECT_EQ(Crc64::crc64Buffer(&byte, 1, false, 0), entry) << int(byte);
}

TEST(Crc, FastPathEqualsTheDefinitionAndChainsAtAnySplit)
{
    std::mt19937_64 random(7);
    std::vector<unsigned char> data(70000);
    for (auto &b : data)
        b = static_cast<unsigned char>(random());
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(17), size_t(31),
                     size_t(33), size_t(255), size_t(1024), size_t(4099), size_t(70000)}) {
        const uint64_t whole = Crc64::crc64(data.data(), uint32_t(n));
        EXPECT_EQ(whole, bitwise(data.data(), n, ~0ull)) << n;
        // For n = 0 the split 1 lies past the end and is skipped; every other split, 0 and n
        // included, feeds the head part's value into the rest.
        for (size_t split : {size_t(0), size_t(1), n / 3, n / 2, n > 0 ? n - 1 : 0, n}) {
            if (split > n)
                continue;
            const uint64_t first = Crc64::crc64Buffer(data.data(), uint32_t(split), true, 0);
            EXPECT_EQ(Crc64::crc64Buffer(data.data() + split, uint32_t(n - split), false, first), whole)
                << n << " split at " << split;
        }
    }
}

TEST(Crc, EveryMethodEqualsTheDefinitionAtEveryLengthAndAlignment)
{
    for (Crc64::Method method : {Crc64::Method::Table, Crc64::Method::Folding, Crc64::Method::WideFolding}) {
        // A method this processor cannot run is only reported, so the test still passes on such
        // hardware.
        if (!Crc64::runs(method)) {
            std::printf("method %d needs instructions this processor lacks: not tested\n", int(method));
            continue;
        }
        for (const crcdefinition::Mismatch &wrong : crcdefinition::mismatches(method))
            ADD_FAILURE() << "method " << int(method) << ", offset " << wrong.offset << ", length " << wrong.length;
        EXPECT_TRUE(crcdefinition::continuesFromAnyValue(method)) << int(method);
    }
}

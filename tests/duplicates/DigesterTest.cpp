/*
 * Runs Digester on temporary files while a CountingReaderScope records each path's opens and bytes
 * read. It covers prefix digests of at most 1024 bytes and whole-file digests read in blocks, with
 * the file reopened past a byte bound. It also covers failed opens and reads, an early stop, and
 * comparing one probe with many candidates within Digester::kMostOpenFiles descriptors.
 */
#include "duplicates/Digester.h"
#include "CountingReader.h"
#include "duplicates/Crc64.h"

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// The seed shifts every byte, and the i >> 9 term changes the bytes every 512: with seed 1, byte 0
// is 17 while byte 512 is (67072 + 17 + 1) & 0xFF = 18.
std::string pattern(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return s;
}

FileRecord itemFor(const std::string &path, uint64_t size)
{
    FileRecord item;
    item.filePathName = path;
    item.fileSize = size;
    return item;
}

// Feeds the string in 1 MiB pieces, starting afresh on the first and chaining each later piece, so
// it also tests chaining; an empty string skips the loop and returns kInitial.
uint64_t crcOf(const std::string &s)
{
    uint64_t value = Crc64::kInitial;
    for (size_t at = 0; at < s.size(); at += 1 << 20) {
        const size_t n = std::min<size_t>(1 << 20, s.size() - at);
        value = Crc64::crc64Buffer(s.data() + at, uint32_t(n), at == 0, value);
    }
    return value;
}

} // namespace

TEST(Digester, TenByteFilePrefixCoversExactlyItsBytes)
{
    ServicesScope services;
    CountingReaderScope counting;
    TempTree tree;
    const auto big = tree.file("big", pattern(5000, 1));
    const auto a = tree.file("a", "0123456789");
    const auto b = tree.file("b", "0123456789");
    Digester digester;
    auto bigItem = itemFor(big, 5000), aItem = itemFor(a, 10), bItem = itemFor(b, 10);
    ASSERT_TRUE(digester.computeHeadCrc(bigItem));
    // A 10-byte file read after a 5000-byte one must be digested over its 10 bytes only, not over
    // stale bytes left in the buffer.
    ASSERT_TRUE(digester.computeHeadCrc(aItem)); // after a longer read into the same buffer
    ASSERT_TRUE(digester.computeHeadCrc(bItem));
    EXPECT_EQ(aItem.headCrc, Crc64::crc64("0123456789", 10));
    EXPECT_EQ(aItem.headCrc, bItem.headCrc);
    EXPECT_EQ(bigItem.headCrc, crcOf(pattern(5000, 1).substr(0, 1024)));
    // The prefix digest of the big file reads exactly 1024 bytes and no more.
    EXPECT_EQ(counting.reader->bytes(big), 1024u);
    ASSERT_TRUE(digester.computeCrc(aItem));
    // The whole of a 10-byte file lies within its prefix, so both digests agree.
    EXPECT_EQ(aItem.crc, aItem.headCrc);
}

TEST(Digester, EmptyFileHasAPrefixDigestButNoWholeDigest)
{
    ServicesScope services;
    TempTree tree;
    auto item = itemFor(tree.file("empty"), 0);
    Digester digester;
    ASSERT_TRUE(digester.computeHeadCrc(item));
    EXPECT_EQ(item.headCrc, 0xFFFFFFFFFFFFFFFFull);
    // An empty file has no whole digest: the call fails and crc stays 0.
    EXPECT_FALSE(digester.computeCrc(item));
    EXPECT_EQ(item.crc, 0u);
}

TEST(Digester, ExactlyFourMebibytesIsOneFullBlockAndAnEmptyRead)
{
    ServicesScope services;
    CountingReaderScope counting;
    TempTree tree;
    const std::string contents = pattern(4 << 20, 3);
    auto item = itemFor(tree.file("four", contents), contents.size());
    Digester digester;
    ASSERT_TRUE(digester.computeCrc(item));
    EXPECT_EQ(item.crc, crcOf(contents));
    EXPECT_EQ(item.headCrc, crcOf(contents.substr(0, 1024))) << "the prefix comes from the same read";
    // Exactly the file's bytes are counted: the final empty read adds none, and one open serves
    // the whole file.
    EXPECT_EQ(counting.reader->bytes(item.filePathName), contents.size());
    EXPECT_EQ(counting.reader->opens(item.filePathName), 1);
}

TEST(Digester, ReopensPastTheBoundAndChainsAcrossIt)
{
    ServicesScope services;
    CountingReaderScope counting;
    TempTree tree;
    const std::string contents = pattern(200, 5);
    auto item = itemFor(tree.file("f", contents), 200);
    // 16-byte blocks, reopened once more than 63 bytes went through one descriptor: after
    // 64, 128 and 192 bytes.
    Digester digester(nullptr, {.blockSize = 16, .reopenBound = 63});
    ASSERT_TRUE(digester.computeCrc(item));
    EXPECT_EQ(item.crc, crcOf(contents));
    EXPECT_EQ(counting.reader->opens(item.filePathName), 4);
    // Each byte is counted once, so no block is read again after a reopen.
    EXPECT_EQ(counting.reader->bytes(item.filePathName), 200u);
}

TEST(Digester, FailuresStoreNothingAndAreLogged)
{
    ServicesScope services;
    CountingReaderScope counting;
    TempTree tree;
    auto locked = itemFor(tree.file("locked", "secret"), 6);
    auto broken = itemFor(tree.file("broken", pattern(100, 2)), 100);
    counting.reader->failOpen.insert(locked.filePathName);
    // With 32-byte blocks the read of bytes 32 to 63 spans offset 40; the 1024-byte prefix read
    // spans it too.
    counting.reader->failReadAt[broken.filePathName] = 40;
    Digester digester(nullptr, {.blockSize = 32});

    EXPECT_FALSE(digester.computeHeadCrc(locked));
    EXPECT_FALSE(digester.computeCrc(locked));
    EXPECT_EQ(locked.crc, 0u);
    EXPECT_EQ(locked.headCrc, 0u);
    const QString lockedPath = QString::fromStdString(locked.filePathName);
    // Each call logs its own line for the failed open, in its own wording.
    EXPECT_TRUE(services.log->lines().contains("open file:" + lockedPath + " failed: Permission denied"));
    EXPECT_TRUE(services.log->lines().contains("open file failed:" + lockedPath + ": Permission denied"));

    EXPECT_FALSE(digester.computeCrc(broken)) << "a read error in the middle is a failed digest";
    EXPECT_EQ(broken.crc, 0u);
    EXPECT_FALSE(digester.computeHeadCrc(broken)) << "so is a failed prefix read";
}

TEST(Digester, StopIsSeenBetweenBlocks)
{
    ServicesScope services;
    CountingReaderScope counting;
    TempTree tree;
    auto item = itemFor(tree.file("f", pattern(1000, 9)), 1000);
    std::atomic<bool> stop{true};
    Digester digester(&stop, {.blockSize = 16});
    // The stop is already set, so the digest fails before any block is read: the byte count stays
    // 0.
    EXPECT_FALSE(digester.computeCrc(item));
    EXPECT_EQ(item.crc, 0u);
    EXPECT_EQ(counting.reader->bytes(item.filePathName), 0u);
}

TEST(Digester, ComparesThroughTheDescriptorsItsHeadsWereReadByAndClosesEveryOne)
{
    ServicesScope services;
    CountingReaderScope counting;
    TempTree tree;
    // Seventy copies of the probe, with a file of another head between each two: the
    // descriptors held for the comparison and those of the heads asked for stay bounded.
    constexpr size_t size = 5000;
    // Item 0 is the probe; after it come copy0, other0, copy1, other1 and so on, 141 files in all.
    std::vector<FileRecord> items{itemFor(tree.file("probe", pattern(size, 1)), size)};
    for (int i = 0; i < 70; ++i) {
        items.push_back(itemFor(tree.file("copy" + std::to_string(i), pattern(size, 1)), size));
        items.push_back(itemFor(tree.file("other" + std::to_string(i), pattern(size, 2 + i)), size));
    }
    std::vector<DigestTarget *> candidates;
    // The probe is left out of the candidates, so copy k sits at candidate index 2k and other k at
    // 2k + 1.
    for (size_t i = 1; i < items.size(); ++i)
        candidates.push_back(&items[i]);
    Digester digester;
    std::vector<size_t> copies;
    ASSERT_TRUE(digester.getDuplicateFile(items[0], candidates, copies));
    ASSERT_EQ(copies.size(), 70u);
    for (size_t k = 0; k < copies.size(); ++k)
        EXPECT_EQ(copies[k], 2 * k) << k;
    // Every descriptor opened for heads and comparison is closed by the time the call returns.
    EXPECT_EQ(counting.reader->openNow(), 0u) << "every descriptor closed";
    EXPECT_LE(counting.reader->mostOpen(), Digester::kMostOpenFiles);
    // Each file is opened only once, whether it turns out a copy or a file with another head.
    EXPECT_EQ(counting.reader->opens(items[1].filePathName), 1) << "a copy among the first is opened once";
    EXPECT_EQ(counting.reader->opens(items[2].filePathName), 1) << "a file of another head once";
    EXPECT_EQ(counting.reader->opens(items.back().filePathName), 1);
}

#include "CountingReader.h"
#include "duplicates/Crc64.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSearchSession.h"
#include "support/FakeCatalog.h"

#include "support/Doubles.h"
#include "support/Gathering.h"
#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <set>
#include <thread>

namespace {

std::string bytesOf(size_t size, char first, char fill = 'x')
{
    std::string s(size, fill);
    s[0] = first;
    return s;
}

struct Search {
    ServicesScope services;
    SortedCatalogScope sorted;
    CountingReaderScope counting;
    TempTree tree;
    std::shared_ptr<DuplicateSearch> engine = std::make_shared<DuplicateSearch>();
    bool result = false;
    std::vector<FileGroup> groups;
    std::vector<AppGroup> bundles;

    void run(unsigned workers = 0)
    {
        engine->setWorkerCount(workers);
        result = engine->searchDuplicateFileAtPath(tree.root(), 0);
        engine->getAllDuplicateFile(groups);
        engine->getAllAppDuplicateDir(bundles);
    }
    std::vector<std::string> names(const FileGroup &group) const
    {
        std::vector<std::string> out;
        for (auto &item : group)
            out.push_back(item->fileName());
        return out;
    }
    std::vector<std::string> names(const AppGroup &group) const
    {
        std::vector<std::string> out;
        for (auto &item : group)
            out.push_back(item->directoryName);
        return out;
    }
    int opens(const std::string &relative) const { return counting.reader->opens(tree.path(relative)); }
    uint64_t bytes(const std::string &relative) const { return counting.reader->bytes(tree.path(relative)); }
};

using Names = std::vector<std::string>;

} // namespace

TEST(DuplicateEngine, ThreeIdenticalFilesFormOneGroupWithTheProbeLastEachReadInFullOnce)
{
    for (unsigned workers : {1u, 4u}) {
        Search s;
        const std::string contents = bytesOf(5000, 'q');
        s.tree.file("A", contents);
        s.tree.file("B", contents);
        s.tree.file("C", contents);
        s.tree.file("unique", bytesOf(77, 'u'));
        s.run(workers);
        EXPECT_TRUE(s.result);
        ASSERT_EQ(s.groups.size(), 1u);
        EXPECT_EQ(s.names(s.groups[0]), (Names{"B", "C", "A"}));
        // Each file's prefix, then one pass that digests and compares all three at once.
        for (const char *name : {"A", "B", "C"})
            EXPECT_EQ(s.bytes(name), 1024u + 5000u) << name;
        EXPECT_EQ(s.groups[0][0]->crc, s.groups[0][2]->crc);
        EXPECT_NE(s.groups[0][0]->crc, 0u);
        EXPECT_EQ(s.opens("unique"), 0) << "a size no other file has is never opened";
        // Seven steps: the three heads, then the four files placed.
        EXPECT_EQ(s.engine->getProgress(), (100u + 600u / 7) / 2) << "the last probe ends the phase before its step";
    }
}

TEST(DuplicateEngine, OnlyFilesSharingSizeAndPrefixAreReadInFull)
{
    Search s;
    s.tree.file("P", bytesOf(3000, 'p'));
    s.tree.file("Q", bytesOf(3000, 'q'));
    s.tree.file("R1", bytesOf(3001, 'r', 'a'));
    s.tree.file("R2", [] {
        auto t = bytesOf(3001, 'r', 'a');
        t[3000] = 'z';
        return t;
    }());
    s.run();
    EXPECT_TRUE(s.groups.empty());
    EXPECT_EQ(s.bytes("P"), 1024u);
    EXPECT_EQ(s.bytes("Q"), 1024u) << "its first 1024 bytes differ, so it is never read in full";
    // R1 and R2 share a prefix: both are read in full to tell their tails apart.
    EXPECT_EQ(s.bytes("R1"), 1024u + 3001u);
    EXPECT_EQ(s.bytes("R2"), 1024u + 3001u);
}

namespace {

// Two different 8 KB files with one CRC-64. The CRC is linear: for messages of one length,
// crc(a) ^ crc(b) is the linear part of crc(a ^ b). So after changing 8 bytes of a copy, 8
// more bytes chosen by solving a 64 x 64 system over GF(2) cancel the change in the CRC.
// Both changes lie past the first 1024 bytes, so the prefix digests agree too.
std::pair<std::string, std::string> crcTwins()
{
    constexpr size_t size = 8192, change = 5000, fix = 5008;
    std::string a(size, '\0');
    for (size_t i = 0; i < size; ++i)
        a[i] = char((i * 2654435761u) >> 13);
    std::string b = a;
    for (size_t i = 0; i < 8; ++i)
        b[change + i] = char(b[change + i] ^ (0x5A + i));

    const std::string zeros(size, '\0');
    const auto linear = [&](const std::string &m) {
        return Crc64::crc64(m.data(), size) ^ Crc64::crc64(zeros.data(), size);
    };
    std::string difference(size, '\0');
    for (size_t i = 0; i < size; ++i)
        difference[i] = char(a[i] ^ b[i]);
    // Reduce the 64 columns (one per bit of the fix-up) to a basis keyed by highest bit,
    // remembering which bits make up each basis vector.
    struct Row {
        uint64_t value = 0, bits = 0;
    };
    Row basis[64];
    for (int j = 0; j < 64; ++j) {
        std::string unit(size, '\0');
        unit[fix + j / 8] = char(1 << (j % 8));
        Row row{linear(unit), uint64_t(1) << j};
        for (int bit = 63; bit >= 0 && row.value; --bit)
            if ((row.value >> bit & 1) && basis[bit].value) {
                row.value ^= basis[bit].value;
                row.bits ^= basis[bit].bits;
            }
        if (row.value)
            basis[63 - __builtin_clzll(row.value)] = row;
    }
    uint64_t target = linear(difference), solution = 0;
    for (int bit = 63; bit >= 0; --bit)
        if ((target >> bit & 1) && basis[bit].value) {
            target ^= basis[bit].value;
            solution ^= basis[bit].bits;
        }
    EXPECT_EQ(target, 0u) << "the fix-up bytes span every CRC";
    for (int j = 0; j < 64; ++j)
        if (solution >> j & 1)
            b[fix + j / 8] = char(b[fix + j / 8] ^ (1 << (j % 8)));
    return {a, b};
}

} // namespace

TEST(DuplicateEngine, EqualCrcIsNotEnoughForACopy)
{
    const auto [original, forged] = crcTwins();
    ASSERT_NE(original, forged);
    ASSERT_EQ(Crc64::crc64(original.data(), 8192), Crc64::crc64(forged.data(), 8192));
    ASSERT_EQ(Crc64::crc64(original.data(), 1024), Crc64::crc64(forged.data(), 1024));

    for (unsigned workers : {1u, 4u}) {
        Search s;
        // The forged file is the first probe: both others have its CRC, neither its bytes.
        s.tree.file("a-forged", forged);
        s.tree.file("b-original", original);
        s.tree.file("c-copy", original);
        s.run(workers);
        ASSERT_EQ(s.groups.size(), 1u);
        EXPECT_EQ(s.names(s.groups[0]), (Names{"c-copy", "b-original"}));
    }
}

TEST(DuplicateEngine, GroupsKeepListOrderAcrossSizesAndThreads)
{
    // Also with eight threads sharing one pair of blocks smaller than the files: they take
    // turns, and the groups stay the same.
    for (const DigestLimits limits : {DigestLimits{}, DigestLimits{.blockSize = 256, .poolBytes = 512}}) {
        Search s;
        s.engine->setDigestLimits(limits);
        for (int size = 1; size <= 30; ++size) {
            const std::string contents = bytesOf(size * 100, char('a' + size % 26));
            s.tree.file("g" + std::to_string(100 + size) + "a", contents);
            s.tree.file("g" + std::to_string(100 + size) + "b", contents);
            if (size % 3 == 0)
                s.tree.file("g" + std::to_string(100 + size) + "c", contents);
        }
        s.run(8);
        ASSERT_EQ(s.groups.size(), 30u) << limits.poolBytes;
        for (int size = 1; size <= 30; ++size) {
            const std::string base = "g" + std::to_string(100 + size);
            const Names expected =
                size % 3 == 0 ? Names{base + "b", base + "c", base + "a"} : Names{base + "b", base + "a"};
            EXPECT_EQ(s.names(s.groups[size - 1]), expected) << limits.poolBytes;
        }
        EXPECT_EQ(s.engine->getProgress(), 100u);
    }
}

// A read from disk waits far longer than digesting what it read: on one processor, too, the
// files of several sizes are opened and read side by side.
TEST(DuplicateEngine, SeveralSizesAreReadSideBySideOnOneProcessor)
{
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    Search s;
    for (int size = 1; size <= 8; ++size) {
        s.tree.file("s" + std::to_string(size) + "a", bytesOf(size * 100, 'a'));
        s.tree.file("s" + std::to_string(size) + "b", bytesOf(size * 100, 'a'));
    }
    // Each opener waits until four are opening at once, or a deadline shows they never will.
    Gathering gathering(4);
    s.counting.reader->onOpen = [&](const std::string &) { gathering.arrive(); };
    s.run();
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(gathering.most(), 4);
    EXPECT_EQ(s.groups.size(), 8u);
}

// Heads in the cache are read by four threads: more would mostly wait for one another's opens.
// Heads that must come from the disk are read by all.
TEST(DuplicateEngine, HeadsFromTheDiskAreReadByMoreThreadsThanHeadsInTheCache)
{
    for (const bool cold : {false, true}) {
        Search s;
        for (int size = 1; size <= 32; ++size) {
            // Alike in size, not in head: no file is opened again to be compared.
            s.tree.file("s" + std::to_string(size) + "a", bytesOf(size * 10, 'a'));
            s.tree.file("s" + std::to_string(size) + "b", bytesOf(size * 10, 'b'));
        }
        s.counting.reader->coldCache = cold;
        std::mutex mutex;
        std::set<std::thread::id> readers;
        s.counting.reader->onOpen = [&](const std::string &) {
            {
                std::lock_guard lock(mutex);
                readers.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        s.run(8);
        EXPECT_TRUE(s.groups.empty());
        if (cold)
            EXPECT_GT(readers.size(), 4u);
        else
            EXPECT_LE(readers.size(), 4u);
    }
}

// However many threads are asked for, the files they hold open together stay within the
// process's limit: copies are never missed because an open failed.
TEST(DuplicateEngine, ManyThreadsKeepWithinASmallLimitOnOpenFiles)
{
    Search s;
    for (int size = 1; size <= 16; ++size)
        for (int copy = 0; copy < 60; ++copy)
            s.tree.file("s" + std::to_string(size) + "/" + std::to_string(copy), bytesOf(size * 10, 'a'));
    const ScopedOpenFileLimit limit(256);
    ASSERT_TRUE(limit.ok());
    s.run(16);
    ASSERT_EQ(s.groups.size(), 16u);
    for (const FileGroup &group : s.groups)
        EXPECT_EQ(group.size(), 60u);
}

// Paths longer than the system's limit are compared too: the files below them and the files
// of bundles that lie that deep.
TEST(DuplicateEngine, FilesBelowPathsLongerThanTheSystemLimitAreCompared)
{
    Search s;
    const std::string contents = bytesOf(3000, 'l');
    const std::string longName(200, 'n');
    for (const char *top : {"a", "b", "d/One.app", "e/Two.app"})
        ASSERT_TRUE(makeChain(s.tree.folder(top), 25, longName, "deep", contents)) << top;
    s.tree.file("c", contents);
    s.run();
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.names(s.groups[0]), (Names{"deep", "c", "deep"}));
    EXPECT_GT(s.groups[0][0]->filePathName.size(), size_t(PATH_MAX));
    EXPECT_NE(s.groups[0][0]->crc, 0u);
    ASSERT_EQ(s.bundles.size(), 1u);
    EXPECT_EQ(s.names(s.bundles[0]), (Names{"Two.app", "One.app"}));
}

TEST(DuplicateEngine, AFileReplacedAfterTheListingIsNoCopy)
{
    Search s;
    const std::string contents = bytesOf(3000, 'r');
    for (const char *name : {"a", "b", "c"})
        s.tree.file(name, contents);
    // The same bytes under the same name, but not the file the listing saw: what a deletion
    // would then check is not what was compared.
    bool swapped = false;
    s.counting.reader->onOpen = [&](const std::string &path) {
        if (path == s.tree.path("b") && !swapped) {
            swapped = true;
            s.tree.file("b.new", contents);
            std::filesystem::rename(s.tree.path("b.new"), s.tree.path("b"));
        }
    };
    s.run();
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.names(s.groups[0]), (Names{"c", "a"}));
}

// Files are opened below a descriptor of their folder: a folder swapped for a link to itself
// after the listing is not read through, though the files behind the link are the very ones
// the listing saw.
TEST(DuplicateEngine, AFolderSwappedForALinkAfterTheListingIsNotReadThrough)
{
    Search s;
    const std::string contents = bytesOf(3000, 'f');
    for (const char *name : {"a/z1", "a/z2", "d/x"})
        s.tree.file(name, contents);
    // The listing is sorted: the swap comes with the first open, before d is reached.
    bool swapped = false;
    s.counting.reader->onOpen = [&](const std::string &) {
        if (!swapped) {
            swapped = true;
            std::filesystem::rename(s.tree.path("d"), s.tree.path("moved"));
            std::filesystem::create_directory_symlink("moved", s.tree.path("d"));
        }
    };
    s.run(1);
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.names(s.groups[0]), (Names{"z2", "z1"}));
    EXPECT_EQ(s.bytes("moved/x"), 0u);
}

TEST(DuplicateEngine, BundlesAreEqualNameByName)
{
    Search s;
    const auto bundle = [&](const std::string &name, const std::string &bin, const std::string &resource) {
        s.tree.file(name + "/Contents/bin", bin);
        s.tree.file(name + "/Contents/res/a", resource);
    };
    bundle("One.app", "program1", "resource");
    bundle("Same.app", "program1", "resource");
    bundle("Swapped.app", "resource", "program1"); // the same contents under each other's names
    s.tree.file("Renamed.app/x", "resource");      // the same contents under other names
    s.tree.file("Renamed.app/deep/y", "program1");
    s.tree.file("Fewer.app/all", "program1resource");
    bundle("Differs.app", "program1", "resourcX");
    // Links are compared by their targets, never followed.
    s.tree.file("LinkA.app/f", "1");
    s.tree.link("LinkA.app/l", "/x/aa");
    s.tree.file("LinkB.app/f", "1");
    s.tree.link("LinkB.app/l", "/x/aa");
    s.tree.file("LinkC.app/f", "1");
    s.tree.link("LinkC.app/l", "/x/bb");
    s.run();
    EXPECT_FALSE(s.result) << "no file outside the bundles";
    ASSERT_EQ(s.bundles.size(), 2u);
    EXPECT_EQ(s.names(s.bundles[0]), (Names{"LinkB.app", "LinkA.app"}));
    EXPECT_EQ(s.names(s.bundles[1]), (Names{"Same.app", "One.app"}));
    EXPECT_EQ(s.engine->getProgress(), 50u);
}

TEST(DuplicateEngine, ABundleWhoseFileCannotBeReadIsNoCopy)
{
    Search s;
    s.tree.file("One.app/bin", "program");
    s.tree.file("Two.app/bin", "program");
    s.counting.reader->failOpen.insert(s.tree.path("Two.app/bin"));
    s.run();
    EXPECT_TRUE(s.bundles.empty());
}

TEST(DuplicateEngine, StopWhileListingRunsNoPhase)
{
    Search s;
    s.tree.file("a/1", "same");
    s.tree.file("b/2", "same");
    s.tree.file("c/X.app/f", "x");
    s.tree.file("d/Y.app/f", "x");
    s.sorted.catalog->onOpen = [&](const std::string &name) {
        if (name == "b")
            s.engine->stopSearch();
    };
    s.run();
    EXPECT_TRUE(s.result);
    EXPECT_TRUE(s.groups.empty());
    EXPECT_TRUE(s.bundles.empty());
    EXPECT_EQ(s.counting.reader->totalOpens(), 0);
}

TEST(DuplicateEngine, StopDuringTheFilePhaseKeepsTheGroupsFound)
{
    Search s;
    s.tree.file("a1", bytesOf(100, 'a'));
    s.tree.file("a2", bytesOf(100, 'a'));
    s.tree.file("b1", bytesOf(200, 'b'));
    s.tree.file("b2", bytesOf(200, 'b'));
    s.tree.file("c1", bytesOf(300, 'c'));
    s.tree.file("c2", bytesOf(300, 'c'));
    // The stop comes while b is being compared (its second open, after its head), once the
    // first group has been taken.
    auto reader = std::make_shared<CountingReader>();
    reader->onOpen = [&](const std::string &path) {
        if (path == s.tree.path("b1") && reader->opens(path) == 1) {
            for (int i = 0; i < 500 && s.engine->getProgress() < 75; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.engine->stopSearch();
        }
    };
    s.engine = std::make_shared<DuplicateSearch>(DuplicateCleanerDeps{.fileReader = reader});
    s.run(1);
    EXPECT_TRUE(s.result);
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.names(s.groups[0]), (Names{"a2", "a1"}));
    EXPECT_EQ(reader->opens(s.tree.path("c1")), 1) << "its head only: c is never compared";
}

TEST(DuplicateEngine, FacadeLogsAndRefusesASecondStart)
{
    ServicesScope services;
    TempTree tree;
    tree.file("x", "1");
    DuplicateSearchSession facade;
    EXPECT_EQ(facade.getProgress(), 0u);
    facade.beginSearchAtPath(tree.root(), 0);
    EXPECT_EQ(facade.getCurrentSearchFile(), tree.path("x"));
    facade.beginSearchAtPath(tree.root(), 0);
    const QStringList lines = services.log->lines();
    EXPECT_TRUE(lines.contains(" -INFO:search Path:" + QString::fromStdString(tree.root()) + "  limitedsize:0"));
    EXPECT_TRUE(lines.contains("findDuplicate result:1"));
    const QString root = QString::fromStdString(tree.root());
    EXPECT_TRUE(lines.contains("error need reinit: " + root + " is not searched, this session has its search already"));
}

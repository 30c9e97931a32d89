/*
 * Runs the duplicate-finding engine over temporary trees and checks the groups it reports, their
 * order, how many bytes of each file it reads, its progress value and how a stop ends it. `Search`
 * installs test services, a catalog listing folders in name order and a counting reader for its
 * lifetime. List order and per-path counts are therefore the same on every file system. `run` sets
 * the worker count, searches from the tree root, then collects file groups and bundle groups.
 */
#include "CountingReader.h"
#include "support/FakeCatalog.h"
#include "duplicat/DuplicateFilesOpt.h"
#include "duplicat/duplicateFind.h"

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Gives files of equal size that can differ in their first byte; size must be at least 1.
std::string bytesOf(size_t size, char first, char fill = 'x')
{
    std::string s(size, fill);
    s[0] = first;
    return s;
}

// Members are built in declaration order and destroyed in reverse, so the scopes are in place
// before the engine exists and are restored only after it is gone.
struct Search {
    ServicesScope services;
    SortedCatalogScope sorted;
    CountingReaderScope counting;
    TempTree tree;
    std::shared_ptr<duplicateFind> engine = std::make_shared<duplicateFind>();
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
            out.push_back(item->DirectoryName);
        return out;
    }
    // The reader keys its counts by full path, so relative names go through `tree.path` first.
    int opens(const std::string &relative) const { return counting.reader->opens(tree.path(relative)); }
    uint64_t bytes(const std::string &relative) const { return counting.reader->bytes(tree.path(relative)); }
};

using Names = std::vector<std::string>;

} // namespace

TEST(Engine, ThreeIdenticalFilesFormOneGroupWithTheProbeLastEachReadInFullOnce)
{
    // One worker and four workers must give the same group, the same order and the same byte
    // counts.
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
        // A sorts first in list order and is the probe, so it comes last; B and C keep list order.
        EXPECT_EQ(s.names(s.groups[0]), (Names{"B", "C", "A"}));
        // The probe's whole read also gives its prefix; the others read their prefix first.
        EXPECT_EQ(s.bytes("A"), 5000u);
        // 1024 bytes of prefix, then the whole 5000 for the full comparison.
        EXPECT_EQ(s.bytes("B"), 5000u + 1024u);
        EXPECT_EQ(s.bytes("C"), 5000u + 1024u);
        EXPECT_EQ(s.opens("unique"), 0) << "a size no other file has is never opened";
        // With integer division, (100 + 75) / 2 is 87.
        EXPECT_EQ(s.engine->getProgress(), (100u + 75u) / 2) << "the last probe ends the phase before its step";
    }
}

TEST(Engine, EqualSizesWithDifferentPrefixesReadOnlyTheProbeInFull)
{
    Search s;
    s.tree.file("P", bytesOf(3000, 'p'));
    s.tree.file("Q", bytesOf(3000, 'q'));
    s.tree.file("R1", bytesOf(3001, 'r', 'a'));
    // R2 differs from R1 only in its last byte, past the 1024-byte prefix.
    s.tree.file("R2", [] { auto t = bytesOf(3001, 'r', 'a'); t[3000] = 'z'; return t; }());
    s.run();
    EXPECT_TRUE(s.groups.empty());
    // P, the probe for size 3000, is read once in full and gives its prefix from that read.
    EXPECT_EQ(s.bytes("P"), 3000u);
    EXPECT_EQ(s.bytes("Q"), 1024u) << "its first 1024 bytes differ, so it is never read in full";
    // R1 and R2 share a prefix: both are read in full to tell their tails apart.
    EXPECT_EQ(s.bytes("R1"), 3001u);
    // R1 is the probe, read once in full; R2 reads its prefix, then its whole length.
    EXPECT_EQ(s.bytes("R2"), 1024u + 3001u);
}

TEST(Engine, GroupsKeepListOrderAcrossSizesAndThreads)
{
    Search s;
    // Sizes 100 to 3000 in steps of 100, two copies each, and a third copy for every multiple of
    // 3.
    for (int size = 1; size <= 30; ++size) {
        const std::string contents = bytesOf(size * 100, char('a' + size % 26));
        s.tree.file("g" + std::to_string(100 + size) + "a", contents);
        s.tree.file("g" + std::to_string(100 + size) + "b", contents);
        if (size % 3 == 0)
            s.tree.file("g" + std::to_string(100 + size) + "c", contents);
    }
    s.run(8);
    // One group per size, in ascending size, so `groups[size - 1]` belongs to that size.
    ASSERT_EQ(s.groups.size(), 30u);
    for (int size = 1; size <= 30; ++size) {
        const std::string base = "g" + std::to_string(100 + size);
        const Names expected = size % 3 == 0 ? Names{base + "b", base + "c", base + "a"} : Names{base + "b", base + "a"};
        EXPECT_EQ(s.names(s.groups[size - 1]), expected);
    }
    EXPECT_EQ(s.engine->getProgress(), 100u);
}

TEST(Engine, BundlesAreComparedAsWholes)
{
    Search s;
    s.tree.file("One.app/Contents/bin", "program");
    s.tree.file("One.app/Contents/res/a", "resource");
    // The same contents under other names and places.
    s.tree.file("Two.app/x", "resource");
    s.tree.file("Two.app/deep/y", "program");
    // Same total size, different number of files.
    s.tree.file("Three.app/all", "programresource");
    // Same sizes, one file differs.
    s.tree.file("Four.app/bin", "programX");
    s.tree.file("Four.app/a", "resourc");
    s.run();
    EXPECT_FALSE(s.result) << "no file outside the bundles";
    ASSERT_EQ(s.bundles.size(), 1u);
    // Only Two.app matches One.app. Three.app has the same 15 bytes in one file, and Four.app has
    // sizes 8 and 7 like One.app but other contents.
    EXPECT_EQ(s.names(s.bundles[0]), (Names{"Two.app", "One.app"}));
    EXPECT_EQ(s.engine->getProgress(), 50u);
}

TEST(Engine, ABundleWhoseFileCannotBeReadIsNoCopy)
{
    Search s;
    s.tree.file("One.app/bin", "program");
    s.tree.file("Two.app/bin", "program");
    // Two.app's only file cannot be opened, so its contents cannot be compared.
    s.counting.reader->failOpen.insert(s.tree.path("Two.app/bin"));
    s.run();
    EXPECT_TRUE(s.bundles.empty());
}

TEST(Engine, StopWhileListingRunsNoPhase)
{
    Search s;
    s.tree.file("a/1", "same");
    s.tree.file("b/2", "same");
    s.tree.file("c/X.app/f", "x");
    s.tree.file("d/Y.app/f", "x");
    // The hook runs when sub-folder b is opened, so the stop arrives while the tree is still being
    // listed.
    s.sorted.catalog->onOpen = [&](const std::string &name) {
        if (name == "b")
            s.engine->stopSearch();
    };
    s.run();
    EXPECT_TRUE(s.result);
    EXPECT_TRUE(s.groups.empty());
    EXPECT_TRUE(s.bundles.empty());
    // No file was opened, so neither the file phase nor the bundle phase ran.
    EXPECT_EQ(s.counting.reader->totalOpens(), 0);
}

TEST(Engine, StopDuringTheFilePhaseKeepsTheGroupsFound)
{
    Search s;
    s.tree.file("a1", bytesOf(100, 'a'));
    s.tree.file("a2", bytesOf(100, 'a'));
    s.tree.file("b1", bytesOf(200, 'b'));
    s.tree.file("b2", bytesOf(200, 'b'));
    s.tree.file("c1", bytesOf(300, 'c'));
    s.tree.file("c2", bytesOf(300, 'c'));
    // The stop comes while b is being read, once the first group has been taken.
    struct StoppingReader : CountingReader {
        std::function<void(const std::string &)> hook;
        int open(const std::string &path, uint64_t &size, bool follow) override
        {
            hook(path);
            return CountingReader::open(path, size, follow);
        }
    };
    auto reader = std::make_shared<StoppingReader>();
    reader->hook = [&](const std::string &path) {
        if (path == s.tree.path("b1")) {
            // Polls up to 500 times, 2 ms apart (about a second), for progress to reach 75, then
            // stops.
            for (int i = 0; i < 500 && s.engine->getProgress() < 75; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.engine->stopSearch();
        }
    };
    // Replaces the reader the `Search` scope installed; that scope's destructor still restores the
    // default reader afterwards.
    platform::services().fileReader = reader;
    // One worker, so the size-100 pair is handled before b and c is never started.
    s.run(1);
    EXPECT_TRUE(s.result);
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.names(s.groups[0]), (Names{"a2", "a1"}));
    EXPECT_EQ(reader->opens(s.tree.path("c1")), 0);
}

TEST(Engine, FacadeLogsAndRefusesASecondStart)
{
    ServicesScope services;
    TempTree tree;
    tree.file("x", "1");
    DuplicateFilesOpt facade;
    EXPECT_EQ(facade.getProgress(), 0u);
    facade.beginSearchAtPath(tree.root(), 0);
    // After the run, the current file is the tree's only file.
    EXPECT_EQ(facade.getCurrentSearchFile(), tree.path("x"));
    facade.beginSearchAtPath(tree.root(), 0);
    const QStringList lines = services.log->lines();
    EXPECT_TRUE(lines.contains(" -INFO:search Path:" + QString::fromStdString(tree.root()) + "  limitedsize:0"));
    EXPECT_TRUE(lines.contains("findDuplicate result:1"));
    // The second start, without a reinit, is refused and logged.
    EXPECT_TRUE(lines.contains("error need reinit"));
}

#include "LargeFilesHarness.h"
#include "support/FakeCatalog.h"
#include "support/FakeFolders.h"

#include "largefiles/FolderScan.h"
#include "largefiles/ScanPauseGate.h"
#include "largefiles/SystemFolder.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Run.h"
#include "support/HostileTree.h"
#include "support/TempMount.h"
#include "support/TempTree.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

void expectDescending(const FileNode::Children &list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->row(), i) << list[i]->path();
        if (i > 0) {
            EXPECT_GE(list[i - 1]->size(), list[i]->size()) << list[i]->path();
        }
        expectDescending(list[i]->children());
    }
}

} // namespace

TEST(Scan, SizesLevelByLevelWithHiddenEntriesAndEveryListDescending)
{
    LargeFilesHarness harness;
    TempTree dir;
    dir.sizedFile(".hidden", 7);
    dir.sizedFile("a/one", 100);
    dir.sizedFile("a/b/two", 300);
    dir.sizedFile("a/b/.three", 5);
    dir.folder("a/empty");
    dir.sizedFile("top", 200);
    for (int i = 0; i < 150; ++i) // several catalog batches in one folder
        dir.sizedFile("many/f" + std::to_string(i), static_cast<size_t>((i * 37) % 101));

    auto tree = harness.scan(dir.root());
    auto lock = tree->lock();
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()),
              (std::vector<std::string>{"many:7455", "a:405", "top:200", ".hidden:7"}));
    FileNode *a = tree->roots()[1].get();
    EXPECT_TRUE(a->isDirectory());
    EXPECT_EQ(LargeFilesHarness::listing(a->children()), (std::vector<std::string>{"b:305", "one:100", "empty:0"}));
    EXPECT_EQ(LargeFilesHarness::listing(a->children()[0]->children()),
              (std::vector<std::string>{"two:300", ".three:5"}));
    EXPECT_EQ(tree->roots()[0]->children().size(), 150u);
    EXPECT_EQ(a->children()[0]->children()[0]->path(), dir.path("a/b/two"));
    EXPECT_EQ(a->children()[0]->father(), a);
    expectDescending(tree->roots());
}

TEST(Scan, FoldersOfThousandsOfFilesAreLookedAtBySeveralThreadsWithTheSameSizes)
{
    // Later batches of a large folder are shared out between the threads: a top-level one's
    // before the walk's threads start, a deeper one's among them.
    LargeFilesHarness harness;
    TempTree dir;
    uint64_t expected = 0;
    for (int i = 0; i < 3000; ++i) {
        const size_t size = size_t(i % 97);
        dir.sizedFile("big/f" + std::to_string(i), size);
        dir.sizedFile("nest/big/f" + std::to_string(i), size);
        expected += size;
    }
    // Further names of one file count nothing. They share its folder: across top-level
    // folders, sized at once, which name is found first is not fixed.
    const std::string first = dir.path("nest/big/f1");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::link(first.c_str(), dir.path("nest/big/again" + std::to_string(i)).c_str()), 0);

    auto tree = harness.scan(dir.root());
    FileNode *big = LargeFilesHarness::find(*tree, "big");
    FileNode *nest = LargeFilesHarness::find(*tree, "nest");
    FileNode *nested = LargeFilesHarness::find(*tree, "nest/big");
    ASSERT_TRUE(big && nest && nested);
    auto lock = tree->lock();
    EXPECT_EQ(big->size(), expected);
    EXPECT_EQ(nest->size(), expected);
    EXPECT_EQ(std::as_const(*big).children().size(), 3000u);
    EXPECT_EQ(std::as_const(*nested).children().size(), 3003u);
    expectDescending(tree->roots());
}

TEST(Scan, NoLinkIsFollowedAndOddNamesAreKept)
{
    LargeFilesHarness harness;
    TempTree dir, outside;
    outside.sizedFile("target/data", 1000);
    outside.sizedFile("file", 50);
    dir.link("to-folder", outside.path("target"));
    dir.link("to-root", "/");
    dir.link("broken", dir.path("nowhere"));
    dir.link("sub/nested-to-folder", outside.path("target"));
    dir.sizedFile(std::string("odd-\xff\xfe"), 3);

    // A link to "/" would be the whole machine: as an entry of its own it ends at once.
    auto tree = harness.scan(dir.root());
    for (const auto &[name, target] :
         std::vector<std::pair<std::string, std::string>>{{"to-folder", outside.path("target")},
                                                          {"to-root", "/"},
                                                          {"broken", dir.path("nowhere")},
                                                          {"sub/nested-to-folder", outside.path("target")}}) {
        FileNode *link = LargeFilesHarness::find(*tree, name);
        ASSERT_TRUE(link) << name;
        EXPECT_FALSE(link->isDirectory()) << name;
        EXPECT_TRUE(std::as_const(*link).children().empty()) << name;
        EXPECT_EQ(link->size(), target.size()) << name << ": a link counts its own size";
    }

    FileNode *odd = LargeFilesHarness::find(*tree, std::string("odd-\xff\xfe"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->path(), dir.path(std::string("odd-\xff\xfe")));
    EXPECT_EQ(odd->size(), 3u);
    EXPECT_FALSE(odd->displayName().isEmpty());
    std::filesystem::remove(dir.path(std::string("odd-\xff\xfe"))); // beyond QTemporaryDir's reach

    // The chosen folder itself may be a link: it is resolved once, at the start.
    auto through = harness.scan(dir.path("to-folder"));
    EXPECT_EQ(LargeFilesHarness::listing(through->roots()), (std::vector<std::string>{"data:1000"}));
}

TEST(Scan, AFileWithTwoNamesCountsOnce)
{
    LargeFilesHarness harness;
    TempTree dir;
    const std::string first = dir.sizedFile("a/first", 1000);
    dir.folder("b");
    ASSERT_EQ(::link(first.c_str(), dir.path("b/second").c_str()), 0);
    ASSERT_EQ(::link(first.c_str(), dir.path("third").c_str()), 0);
    auto tree = harness.scan(dir.root());
    uint64_t total = 0;
    for (const auto &root : tree->roots())
        total += root->size();
    EXPECT_EQ(total, 1000u) << "one inode, three names";
}

TEST(Scan, PseudoFileSystemsAndFoldersReachedTwiceAreListedButNeverRead)
{
    ServicesScope scope; // the pseudo file system is declared in the services' mount table
    TempTree dir;
    dir.sizedFile("data/f", 500);
    WalkHazards hazards(dir.folder("pseudo"), dir.path("data"), dir.folder("sub/again"), 4);
    if (!hazards.ready())
        GTEST_SKIP() << hazards.refusal();
    hazards.declarePseudo();
    LargeFilesHarness harness;

    auto tree = harness.scan(dir.root());
    FileNode *proc = LargeFilesHarness::find(*tree, "pseudo");
    ASSERT_TRUE(proc);
    EXPECT_TRUE(proc->isDirectory());
    EXPECT_EQ(proc->size(), 0u);
    EXPECT_TRUE(proc->children().empty());
    // "data" is reached as itself and through the bind mount in "sub": its 500 bytes count once.
    EXPECT_EQ(LargeFilesHarness::find(*tree, "data")->size() + LargeFilesHarness::find(*tree, "sub")->size(), 500u);
}

// A bind mount of a folder of the same file system is not entered, whichever the walk meets
// first: what it shows counts at its real place, and deleting the folder that holds the bind
// mount leaves that data alone.
TEST(Scan, ABindMountIsNotEnteredAndItsDataCountsWhereItReallyIs)
{
    TempTree dir;
    Canary canary(dir.path("scan/data"));
    uint64_t bytes = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path("scan/data")))
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    const TempMount mounted = TempMount::bind(dir.path("scan/data"), dir.folder("scan/a/again"));
    if (!mounted.mounted())
        GTEST_SKIP() << mounted.refusal();
    LargeFilesHarness harness;

    auto tree = harness.scan(dir.path("scan"));
    EXPECT_EQ(LargeFilesHarness::find(*tree, "data")->size(), bytes);
    FileNode *again = LargeFilesHarness::find(*tree, "a/again");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isDirectory());
    EXPECT_TRUE(again->children().empty());
    EXPECT_EQ(LargeFilesHarness::find(*tree, "a")->size(), 0u);

    LargeFilesHarness::find(*tree, "a")->setState(1);
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_EQ(harness.delegate.failures, std::vector<int>{1}) << "the folder holding a mount stays";
    EXPECT_TRUE(canary.unchanged());
}

TEST(Scan, ProgressIsZeroBeforeAndHundredAtTheEndOrWhenTheFolderCannotBeListed)
{
    LargeFilesHarness harness;
    EXPECT_EQ(FolderScan(harness.deps.catalog, harness.deps.mounts, harness.deps.pause).getProgress(), 0.0f);

    TempTree dir;
    dir.sizedFile("x", 1);
    harness.scan(dir.root());
    EXPECT_EQ(harness.controller.getProgress(), 100.0f);

    for (const std::string &path : {dir.path("missing"), dir.path("x"), dir.folder("empty")}) {
        auto tree = harness.scan(path);
        EXPECT_EQ(harness.controller.getProgress(), 100.0f) << path;
        EXPECT_TRUE(tree->roots().empty());
    }
}

TEST(Scan, UnlistableFolderStaysEmptyAndTheScanGoesOn)
{
    LargeFilesHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->file("/mem/a/f", 10);
    catalog->locked("/mem/a/locked");
    catalog->file("/mem/b", 4);
    harness.useCatalog(catalog);
    auto tree = harness.scan("/mem");
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"a:10", "b:4"}));
    FileNode *locked = LargeFilesHarness::find(*tree, "a/locked");
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->isDirectory());
    EXPECT_EQ(locked->size(), 0u);
    EXPECT_EQ(harness.services.log->lines().filter("/mem/a/locked could not be read completely").size(), 1)
        << "a size that is short says so";
}

TEST(Scan, PausesAndStopsAtTheNextCheck)
{
    // Top-level folders are sized at once, so what waits is b's sub-folder s, met in the batch
    // the scan has in hand when it is paused.
    LargeFilesHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->file("/mem/a/f", 10);
    catalog->file("/mem/b/g", 20);
    catalog->file("/mem/b/s/h", 5);
    catalog->file("/mem/c/i", 30);
    auto latch = std::make_shared<ReadLatch>("/mem/b");
    catalog->beforeRead = [latch](const std::string &path) { (*latch)(path); };
    harness.useCatalog(catalog);

    auto tree = harness.start("/mem");
    ASSERT_TRUE(latch->waitUntilHeld());
    EXPECT_LT(harness.controller.getProgress(), 100.0f);
    harness.deps.pause->isContinue(); // pause while the scan is held
    latch->open();
    // Paused: b's batch in hand is finished, but s is not read.
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return LargeFilesHarness::find(*tree, "b/s") != nullptr; }));
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return harness.deps.pause->waiting() > 0; }));
    EXPECT_EQ(LargeFilesHarness::find(*tree, "b/s/h"), nullptr);
    EXPECT_LT(harness.controller.getProgress(), 100.0f);

    harness.controller.stopScan();
    harness.deps.pause->isContinue();
    ASSERT_TRUE(LargeFilesHarness::waitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }));
    EXPECT_EQ(LargeFilesHarness::find(*tree, "b/s/h"), nullptr) << "a stopped scan starts nothing new";
    EXPECT_EQ(LargeFilesHarness::find(*tree, "b")->size(), 20u) << "what was read stays";
    EXPECT_LT(harness.controller.getProgress(), 100.0f) << "b was not finished";

    // A new scan of the same folder starts fresh (the opened latch holds nothing now).
    auto again = harness.scan("/mem");
    EXPECT_EQ(LargeFilesHarness::listing(again->roots()), (std::vector<std::string>{"c:30", "b:25", "a:10"}));
}

TEST(Scan, AStopLeavesOutTheTopLevelFoldersNotBegun)
{
    // Every folder's reading waits at a gate: each thread of the walk (eight at most) holds
    // one top-level folder there, the others are not begun. Paused, the gate opens; then the
    // scan stops.
    LargeFilesHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    constexpr int kFolders = 40;
    for (int i = 0; i < kFolders; ++i)
        catalog->file("/mem/d" + std::to_string(i) + "/f", 1);
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::atomic<int> held{0};
    catalog->beforeRead = [gate, &held](const std::string &path) {
        if (path != "/mem") {
            ++held;
            gate.wait();
        }
    };
    harness.useCatalog(catalog);

    auto tree = harness.start("/mem");
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return held > 0; }));
    harness.deps.pause->isContinue();
    open.set_value();
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return harness.deps.pause->waiting() > 0; }));
    harness.controller.stopScan();
    harness.deps.pause->isContinue();
    ASSERT_TRUE(LargeFilesHarness::waitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }));

    // A folder shows once its sizing begins (it may then stop before its first batch); at
    // most one a thread began before the pause.
    auto lock = tree->lock();
    EXPECT_GT(tree->roots().size(), 0u);
    EXPECT_LE(tree->roots().size(), 8u);
    EXPECT_LT(harness.controller.getProgress(), 100.0f);
}

TEST(Scan, ProgressMovesWithinOneDeepFolder)
{
    // One top-level folder 300 deep: no top-level entry finishes until its bottom is read, so
    // progress follows the entries listed against those the file system says it holds.
    std::string path = "/mem/chain";
    for (int level = 0; level < 300; ++level) {
        path += "/d";
    }
    const std::string held = path.substr(0, path.size() - 100 * 2); // 200 levels down
    for (const auto &[entries, low, high] : std::vector<std::tuple<uint64_t, float, float>>{
             {302, 60, 70}, // about 200 of 302 listed
             {50, 99, 99},  // an estimate too small stops short of the end
             {0, 0, 0}}) {  // no estimate: only finished top-level entries count
        auto mounts = std::make_shared<FakeMountTable>();
        mounts->add("/mem");
        mounts->volumes.back().space.entries = entries;
        LargeFilesHarness harness(mounts);
        auto catalog = std::make_shared<FakeCatalog>();
        catalog->file(path + "/bottom", 5);
        auto latch = std::make_shared<ReadLatch>(held);
        catalog->beforeRead = [latch](const std::string &folder) { (*latch)(folder); };
        harness.useCatalog(catalog);

        auto tree = harness.start("/mem");
        ASSERT_TRUE(latch->waitUntilHeld());
        EXPECT_GE(harness.controller.getProgress(), low) << entries;
        EXPECT_LE(harness.controller.getProgress(), high) << entries;
        latch->open();
        ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return harness.controller.getProgress() >= 100; }));
        EXPECT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"chain:5"}));
    }
}

TEST(Scan, StopReleasesAPausedScan)
{
    LargeFilesHarness harness;
    TempTree dir;
    dir.sizedFile("a/f", 1);
    harness.deps.pause->setIsScanPause(true);
    auto tree = std::make_shared<FileTree>(dir.root());
    auto scan = std::make_shared<FolderScan>(harness.deps.catalog, harness.deps.mounts, harness.deps.pause);
    scan->enumerateRootFileNodes(tree, std::make_shared<platform::Run>());
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return harness.deps.pause->waiting() > 0; }));
    EXPECT_TRUE(tree->roots().empty()) << "a scan started while paused begins paused";
    scan->stopScan();
    // The worker leaves its wait and lets go of the scan and the tree.
    std::weak_ptr<FolderScan> left = scan;
    scan.reset();
    EXPECT_TRUE(LargeFilesHarness::waitFor([&] { return left.expired() && tree.use_count() == 1; }));
    EXPECT_TRUE(harness.deps.pause->isScanPause()) << "the pause belongs to the page, not to the scan";
}

class SystemFileTable : public ::testing::Test {
protected:
    void SetUp() override { platform::services().bundle = std::make_shared<FixedBundle>(resources.path(), QString()); }
    void write(const QVariantMap &list)
    {
        ASSERT_TRUE(platform::PropertyList::write(resources.path() + "/SystemFile.plist", list));
    }
    ServicesScope scope;
    QTemporaryDir resources;
};

TEST_F(SystemFileTable, MatchesExactPathsUnderConsecutiveKeys)
{
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/usr")) << "no list, no match";
    write({{"0", "/usr"}, {"1", qint64(5)}, {"2", "/Data"}, {"4", "/after-a-gap"}});
    const std::vector<std::pair<std::string, bool>> cases = {
        {"/usr", true},      {"/Data", true}, {"/data", false},        {"/usr/", false},
        {"/usr/lib", false}, {"5", false},    {"/after-a-gap", false},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(SystemFolder::isSystemFileWithFilePath(path), expected) << path;
}

TEST_F(SystemFileTable, TopOfTheRootJoinsWithoutADoubledSlash)
{
    write({{"0", "/usr"}});
    const std::string root = "/";
    const auto usr = FileNode::make("usr", true, &root);
    EXPECT_EQ(usr->path(), "/usr");
    EXPECT_TRUE(usr->isSystemFile());
}

TEST(SystemFileBundle, ProtectsTheSystemFolders)
{
    for (const char *path : {"/", "/usr", "/etc", "/boot", "/var/lib", "/home"})
        EXPECT_TRUE(SystemFolder::isSystemFileWithFilePath(path)) << path;
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/home/someone"));
}

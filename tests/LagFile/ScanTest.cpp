/*
 * Tests the scan that builds a sized file tree: sizes summed per folder and every list sorted
 * largest first, hidden files counted, links followed only at the top, pseudo file systems and
 * locked folders left empty, progress values, and pausing and stopping through the shared
 * Progress. Real folders come from TempTree, exact shapes and held reads from FakeCatalog with a
 * ReadLatch. The last tests check the system-file table read from a SystemFile.plist in a
 * temporary bundle.
 */
#include "LagFileHarness.h"
#include "support/FakeCatalog.h"

#include "LagFile/EumeRoot.h"
#include "LagFile/Progress.h"
#include "LagFile/SystemFolder.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Run.h"
#include "support/TempTree.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Walks every level: each node's row must equal its index, and no entry may be larger than the one
// before it.
void expectDescending(const FileNode::Children &list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->row(), i) << list[i]->path();
        if (i > 0)
            EXPECT_GE(list[i - 1]->size(), list[i]->size()) << list[i]->path();
        expectDescending(list[i]->children());
    }
}

} // namespace

TEST(Scan, SizesLevelByLevelWithHiddenEntriesAndEveryListDescending)
{
    LagFileHarness harness;
    TempTree dir;
    dir.sizedFile(".hidden", 7);
    dir.sizedFile("a/one", 100);
    dir.sizedFile("a/b/two", 300);
    dir.sizedFile("a/b/.three", 5);
    dir.folder("a/empty");
    dir.sizedFile("top", 200);
    // The sizes (i*37)%101 for i 0 to 100 take each value 0 to 100 once, 5050, and i 101 to 149
    // add 2405, giving many:7455.
    for (int i = 0; i < 150; ++i) // several catalog batches in one folder
        dir.sizedFile("many/f" + std::to_string(i), static_cast<size_t>((i * 37) % 101));

    auto tree = harness.scan(dir.root());
    auto lock = tree->lock();
    // a:405 is one's 100 plus b's 305 (two 300 and .three 5) plus empty 0; hidden entries are
    // sized and listed like the others.
    EXPECT_EQ(LagFileHarness::listing(tree->roots()),
              (std::vector<std::string>{"many:7455", "a:405", "top:200", ".hidden:7"}));
    // Index 1 is a, as roots are ordered by size: many, a, top, .hidden.
    FileNode *a = tree->roots()[1].get();
    EXPECT_TRUE(a->isDirectory());
    EXPECT_EQ(LagFileHarness::listing(a->children()), (std::vector<std::string>{"b:305", "one:100", "empty:0"}));
    EXPECT_EQ(LagFileHarness::listing(a->children()[0]->children()), (std::vector<std::string>{"two:300", ".three:5"}));
    EXPECT_EQ(tree->roots()[0]->children().size(), 150u);
    EXPECT_EQ(a->children()[0]->children()[0]->path(), dir.path("a/b/two"));
    EXPECT_EQ(a->children()[0]->father(), a);
    expectDescending(tree->roots());
}

TEST(Scan, FollowsLinksAtTheTopOnlyAndKeepsOddNames)
{
    LagFileHarness harness;
    TempTree dir, outside;
    outside.sizedFile("target/data", 1000);
    outside.sizedFile("file", 50);
    dir.link("to-folder", outside.path("target"));
    dir.link("broken", dir.path("nowhere"));
    dir.link("sub/nested-to-folder", outside.path("target"));
    dir.sizedFile(std::string("odd-\xff\xfe"), 3);

    auto tree = harness.scan(dir.root());
    FileNode *through = LagFileHarness::find(*tree, "to-folder");
    ASSERT_TRUE(through);
    EXPECT_TRUE(through->isDirectory());
    // Through the top-level link the target's content is scanned and sized, yet the child's path
    // keeps the link's name.
    EXPECT_EQ(through->size(), 1000u);
    ASSERT_TRUE(LagFileHarness::find(*tree, "to-folder/data"));
    EXPECT_EQ(LagFileHarness::find(*tree, "to-folder/data")->path(), dir.path("to-folder/data"));

    FileNode *nested = LagFileHarness::find(*tree, "sub/nested-to-folder");
    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->isDirectory());
    EXPECT_TRUE(nested->children().empty());
    // A link below the top is not followed: its size is that of the link itself, which on Linux is
    // the length of its target path.
    EXPECT_EQ(nested->size(), outside.path("target").size()) << "a nested link counts its own size";

    FileNode *broken = LagFileHarness::find(*tree, "broken");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->isDirectory());
    // A broken link is kept as a plain entry sized the same way, by the length of its target path.
    EXPECT_EQ(broken->size(), dir.path("nowhere").size());

    FileNode *odd = LagFileHarness::find(*tree, std::string("odd-\xff\xfe"));
    ASSERT_TRUE(odd);
    // The odd name keeps its exact bytes in the path and still gets a display name.
    EXPECT_EQ(odd->path(), dir.path(std::string("odd-\xff\xfe")));
    EXPECT_EQ(odd->size(), 3u);
    EXPECT_FALSE(odd->displayName().isEmpty());
    std::filesystem::remove(dir.path(std::string("odd-\xff\xfe"))); // beyond QTemporaryDir's reach
}

TEST(Scan, PseudoFileSystemsAreListedButNeverRead)
{
    LagFileHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    // /proc is a mount point in the fake catalog and /mem/proc links to it; proc must be listed as
    // a folder of size 0 with no children, cpuinfo never read.
    catalog->mountPoint("/proc", 7);
    catalog->file("/proc/cpuinfo", 5);
    catalog->link("/mem/proc", "/proc");
    catalog->file("/mem/f", 1);
    harness.useCatalog(catalog);
    auto tree = harness.scan("/mem");
    FileNode *proc = LagFileHarness::find(*tree, "proc");
    ASSERT_TRUE(proc);
    EXPECT_TRUE(proc->isDirectory());
    EXPECT_EQ(proc->size(), 0u);
    EXPECT_TRUE(proc->children().empty());
}

TEST(Scan, ProgressIsZeroBeforeAndHundredAtTheEndOrWhenTheFolderCannotBeListed)
{
    LagFileHarness harness;
    // A scan object that has not run reports 0.
    EXPECT_EQ(EumeRoot().getProgress(), 0.0f);

    TempTree dir;
    dir.sizedFile("x", 1);
    harness.scan(dir.root());
    EXPECT_EQ(harness.controller.getProgress(), 100.0f);

    // A missing path, a plain file and an empty folder each end at 100 with no roots.
    for (const std::string &path : {dir.path("missing"), dir.path("x"), dir.folder("empty")}) {
        auto tree = harness.scan(path);
        EXPECT_EQ(harness.controller.getProgress(), 100.0f) << path;
        EXPECT_TRUE(tree->roots().empty());
    }
}

TEST(Scan, UnlistableFolderStaysEmptyAndTheScanGoesOn)
{
    LagFileHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->file("/mem/a/f", 10);
    // The locked folder is listed as a folder of size 0, while a is sized by f alone and the scan
    // still reaches b.
    catalog->locked("/mem/a/locked");
    catalog->file("/mem/b", 4);
    harness.useCatalog(catalog);
    auto tree = harness.scan("/mem");
    EXPECT_EQ(LagFileHarness::listing(tree->roots()), (std::vector<std::string>{"a:10", "b:4"}));
    FileNode *locked = LagFileHarness::find(*tree, "a/locked");
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->isDirectory());
    EXPECT_EQ(locked->size(), 0u);
}

TEST(Scan, PausesAndStopsAtTheNextCheck)
{
    LagFileHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->file("/mem/a/f", 10);
    catalog->file("/mem/b/g", 20);
    catalog->file("/mem/c/h", 30);
    // The latch holds the read of /mem/b on the worker, so the test acts while the scan sits at b.
    auto latch = std::make_shared<ReadLatch>("/mem/b");
    catalog->beforeRead = [latch](const std::string &path) { (*latch)(path); };
    harness.useCatalog(catalog);

    auto tree = harness.start("/mem");
    ASSERT_TRUE(latch->waitUntilHeld());
    // One of three top folders done gives 100/3, about 33.33.
    EXPECT_NEAR(harness.controller.getProgress(), 100.0f / 3, 0.01);
    // The first isContinue pauses the shared Progress while the scan is held; the second, after
    // stopScan, lets the worker go on and see the stop.
    Progress::shareInit().isContinue(); // pause while the scan is held
    latch->open();
    // Paused: b is finished from the batch in hand, but nothing after it starts.
    ASSERT_TRUE(LagFileHarness::waitFor([&] { return LagFileHarness::find(*tree, "b/g") != nullptr; }));
    ASSERT_TRUE(LagFileHarness::waitFor([] { return Progress::shareInit().waiting() > 0; }));
    EXPECT_EQ(LagFileHarness::find(*tree, "c"), nullptr);
    EXPECT_LT(harness.controller.getProgress(), 100.0f);

    harness.controller.stopScan();
    Progress::shareInit().isContinue();
    // waitAll with a zero timeout reports whether every run has ended; it is polled until they all
    // have.
    ASSERT_TRUE(LagFileHarness::waitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }));
    EXPECT_EQ(LagFileHarness::find(*tree, "c"), nullptr) << "a stopped scan starts nothing new";

    // A new scan of the same folder starts fresh (the opened latch holds nothing now).
    auto again = harness.scan("/mem");
    // The fresh scan lists all three, largest first: c:30, b:20, a:10.
    EXPECT_EQ(LagFileHarness::listing(again->roots()), (std::vector<std::string>{"c:30", "b:20", "a:10"}));
}

TEST(Scan, StopReleasesAPausedScan)
{
    LagFileHarness harness;
    TempTree dir;
    dir.sizedFile("a/f", 1);
    // The pause is set before the scan starts, so the worker waits before listing anything.
    Progress::shareInit().setIsScanPause(true);
    auto tree = std::make_shared<FileTree>(dir.root());
    auto scan = std::make_shared<EumeRoot>();
    scan->eumeAllRootFileNodeWithRootArr(tree);
    ASSERT_TRUE(LagFileHarness::waitFor([] { return Progress::shareInit().waiting() > 0; }));
    EXPECT_TRUE(tree->roots().empty()) << "a scan started while paused begins paused";
    scan->stopScan();
    // The worker leaves its wait and lets go of the scan and the tree.
    std::weak_ptr<EumeRoot> left = scan;
    scan.reset();
    // The release is seen through the weak pointer expiring and the tree's use count falling back
    // to the test's one reference.
    EXPECT_TRUE(LagFileHarness::waitFor([&] { return left.expired() && tree.use_count() == 1; }));
    EXPECT_TRUE(Progress::shareInit().isScanPause()) << "the pause belongs to the process";
}

class SystemFileTable : public ::testing::Test {
protected:
    // Points the bundle at a temporary resources folder, so each test writes its own
    // SystemFile.plist.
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
    // Keys are read from 0 upward while they run on: 0 and 2 give paths, the number under 1
    // matches nothing, and 4 after the missing 3 is never reached; matching is exact and
    // case-sensitive.
    write({{"0", "/usr"}, {"1", qint64(5)}, {"2", "/Data"}, {"4", "/after-a-gap"}});
    const std::vector<std::pair<std::string, bool>> cases = {
        {"/usr", true},       {"/Data", true}, {"/data", false}, {"/usr/", false},
        {"/usr/lib", false},  {"5", false},    {"/after-a-gap", false},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(SystemFolder::isSystemFileWithFilePath(path), expected) << path;
}

TEST_F(SystemFileTable, TopOfTheRootJoinsWithoutADoubledSlash)
{
    write({{"0", "/usr"}});
    const std::string root = "/";
    // A top-level node under root "/" joins to /usr, not //usr, so it matches the table.
    const auto usr = FileNode::make("usr", true, &root);
    EXPECT_EQ(usr->path(), "/usr");
    EXPECT_TRUE(usr->isSystemFile());
}

TEST(SystemFileBundle, ProtectsTheSystemFolders)
{
    // With the default services, the shipped table protects these folders but not a folder below
    // /home.
    for (const char *path : {"/", "/usr", "/etc", "/boot", "/var/lib", "/home"})
        EXPECT_TRUE(SystemFolder::isSystemFileWithFilePath(path)) << path;
    EXPECT_FALSE(SystemFolder::isSystemFileWithFilePath("/home/someone"));
}

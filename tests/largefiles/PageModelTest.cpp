/*
 * Tests LargeFilesPageModel with no widgets: the model runs on a ManualClock, so a refresh happens
 * only when a test moves that clock on. A FakeCatalog or a TempTree supplies the folder to scan. A
 * ReadLatch can hold the scan at one folder's listing, so that pausing, stopping and going back
 * can be tried while it runs. The fixture also stands in for the progress window, which ends a
 * deletion once its last report arrives. Node states in these tests are 0 for unticked, 1 for
 * ticked and 2 for partly ticked.
 */
#include "LargeFilesHarness.h"
#include "support/FakeCatalog.h"
#include "support/ManualClock.h"
#include "support/TempTree.h"

#include "largefiles/LargeFilesPageModel.h"
#include "platform/Run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Page = LargeFilesPageModel::Page;

class LargeFileCleanerModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model is built from harness.deps on the next line, so the clock has to be in place
        // before it.
        harness.deps.clock = clock;
        model = std::make_unique<LargeFilesPageModel>(harness.deps);
        // What the progress window does: it tells the model once the last report is in.
        QObject::connect(model.get(), &LargeFilesPageModel::deletionStarted, [this] { ++deletions; });
        // Ends the deletion at the report of 100 percent, so the model goes on to update its list
        // or change page as it would with the real window.
        QObject::connect(model.get(), &LargeFilesPageModel::deletionProgress, [this](int percent, const QString &) {
            if (percent >= 100)
                model->deletionEnded();
        });
    }
    void TearDown() override { model.reset(); }

    // Moves the clock on a refresh at a time until `done`.
    bool passUntil(const std::function<bool()> &done)
    {
        // Each poll moves the clock by exactly one refresh period, so the model's refresh fires
        // once per poll; the result is whatever waitFor reports.
        return LargeFilesHarness::waitFor([&] {
            clock->advance(LargeFilesPageModel::refreshMs);
            return done();
        });
    }
    bool scanEnded()
    {
        // isUnfinished stays true after the worker ends until a refresh notices it, so this helper
        // has to keep the clock moving.
        return passUntil([this] { return !model->isUnfinished(); });
    }
    // Takes a path relative to the chosen folder; the result is null while that node is not yet in
    // the model's tree.
    FileNode *node(const std::string &relative) { return LargeFilesHarness::find(*model->tree(), relative); }
    // Dereferences without a check, so callers use it only on nodes they know are listed.
    int stateOf(const std::string &relative) { return node(relative)->state(); }
    // The states of the listed nodes, in order.
    std::vector<int> states(std::initializer_list<const char *> relatives)
    {
        std::vector<int> result;
        for (const char *relative : relatives)
            result.push_back(stateOf(relative));
        return result;
    }
    // Starts a scan of /mem (a/f, b/g) that waits at the listing of b.
    std::shared_ptr<ReadLatch> startHeldScan()
    {
        // The tree is /mem with a/f of 10 bytes and b/g of 20, so a listing sorted by size puts b
        // before a.
        auto catalog = std::make_shared<FakeCatalog>();
        catalog->file("/mem/a/f", 10);
        catalog->file("/mem/b/g", 20);
        auto latch = std::make_shared<ReadLatch>("/mem/b");
        // The catalog runs the latch before each folder is read, so the scan blocks when it
        // reaches /mem/b; the test must call open() before the scan can end.
        catalog->beforeRead = [latch](const std::string &path) { (*latch)(path); };
        harness.useCatalog(catalog);
        model->choose("/mem");
        // Returns only once the worker is held, so the callers see a scan that is still running.
        EXPECT_TRUE(latch->waitUntilHeld());
        return latch;
    }
    // Deletes what is ticked, as the page does once the user confirmed, and waits for the end.
    bool deleteTicked()
    {
        const int before = deletions;
        model->deleteTicked();
        // One millisecond short of removeDelayMs must not start anything: the deletion begins only
        // after the full delay.
        clock->advance(LargeFilesPageModel::removeDelayMs - 1);
        EXPECT_EQ(deletions, before) << "the deletion waits for the question to close";
        // Done only when deletionStarted has been counted and every platform::Run worker has
        // finished; a zero timeout makes waitAll a check, not a wait.
        return passUntil([&] { return deletions > before && platform::Run::waitAll(std::chrono::milliseconds(0)); });
    }

    LargeFilesHarness harness;
    // Shared with harness.deps, so the test and the model see the same time.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<LargeFilesPageModel> model;
    // Counts deletionStarted signals; deleteTicked compares it with its value before the call.
    int deletions = 0;
};

} // namespace

TEST_F(LargeFileCleanerModel, OnlyAFolderWithEntriesIsScannedAndItsEndIsNoticedAtARefresh)
{
    TempTree dir;
    dir.sizedFile("big", 300);
    dir.sizedFile("sub/small", 20);
    TempTree other;
    // An empty folder, a missing path and a plain file each leave the model on Start with no tree
    // at all.
    model->choose(other.folder("empty"));
    model->choose(other.path("missing"));
    model->choose(dir.path("big"));
    EXPECT_EQ(model->page(), Page::Start);
    EXPECT_EQ(model->tree(), nullptr);

    model->choose(dir.root());
    EXPECT_EQ(model->page(), Page::List);
    EXPECT_EQ(model->folderTitle(), QString::fromStdString(dir.root()));
    // The text reads "0%" at the start, but "100.0%" once the scan has ended.
    EXPECT_EQ(model->progressText(), "0%");
    EXPECT_TRUE(model->isScanning());
    ASSERT_TRUE(platform::Run::waitAll(std::chrono::seconds(5))) << "the scan ends on its worker";
    // The worker is already done, yet the model waits for its next refresh: refreshMs - 1 leaves
    // it unfinished and the one further millisecond ends it.
    clock->advance(LargeFilesPageModel::refreshMs - 1);
    EXPECT_TRUE(model->isUnfinished()) << "until the next refresh";
    clock->advance(1);
    EXPECT_FALSE(model->isUnfinished());
    EXPECT_EQ(model->progressText(), "100.0%");
    EXPECT_EQ(model->selectionText(), "Selected: 0 items");
    EXPECT_FALSE(model->canDelete());
    // No timer is left queued once the scan has ended.
    EXPECT_EQ(clock->pending(), 0u) << "no refresh after the end";
    // Each entry is name:size, largest first: big at 300 bytes before sub at 20.
    EXPECT_EQ(LargeFilesHarness::listing(model->tree()->roots()), (std::vector<std::string>{"big:300", "sub:20"}));
}

TEST_F(LargeFileCleanerModel, BoxesAndDeleteTakeNoClickWhileTheScanRunsAndDoAfterAPause)
{
    auto latch = startHeldScan();
    // Pulls what has been listed so far into the tree, so a is present while b is still held.
    model->refresh();
    ASSERT_NE(node("a"), nullptr);

    model->clickBox(node("a"));
    model->clickHeaderBox();
    model->deleteTicked();
    // A full removeDelayMs passes, and still nothing starts, because deleteTicked was ignored
    // while scanning.
    clock->advance(LargeFilesPageModel::removeDelayMs);
    EXPECT_EQ(states({"a", "b"}), (std::vector<int>{0, 0}));
    EXPECT_EQ(deletions, 0);

    model->pauseOrResume();
    EXPECT_TRUE(model->isPaused());
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(harness.deps.pause->isScanPause());
    // While paused, the text gives the progress value to one decimal place.
    EXPECT_EQ(model->progressText(), QString::asprintf("%.1f%%", model->progress())) << "paused shows how far it got";
    model->clickBox(node("a"));
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::Some);
    EXPECT_EQ(model->selectionText(), "Selected: 1 items");
    model->clickHeaderBox();
    EXPECT_EQ(states({"a", "b"}), (std::vector<int>{1, 1}));
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::All);
    // canDelete stays false until the scan ends, even with every row ticked.
    EXPECT_FALSE(model->canDelete()) << "Delete waits for the scan to end";
    model->deleteTicked();
    clock->advance(LargeFilesPageModel::removeDelayMs);
    EXPECT_EQ(deletions, 0);

    // The latch opens before the stop, so the held worker can return; stopScan alone makes
    // isUnfinished false, without waiting for a refresh.
    latch->open();
    model->stopScan();
    EXPECT_FALSE(model->isUnfinished());
    EXPECT_FALSE(model->isPaused());
    EXPECT_FALSE(harness.deps.pause->isScanPause());
    EXPECT_EQ(model->selectionText(), "Selected: 2 items") << "the ticks of the paused scan count after a stop";
    EXPECT_TRUE(model->canDelete());

    model->clickHeaderBox();
    EXPECT_EQ(states({"a", "b"}), (std::vector<int>{0, 0})) << "all ticked: the header box unticks all";
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::None);
    EXPECT_FALSE(model->canDelete());
}

TEST_F(LargeFileCleanerModel, BackDuringAPausedScanEndsItAndTheNextScanStartsFresh)
{
    auto latch = startHeldScan();
    model->pauseOrResume();
    model->clickBox(node("a"));
    // The tick on a is made while paused, so the check after goBack shows that it is dropped.
    latch->open();

    model->goBack();
    EXPECT_EQ(model->page(), Page::Start);
    EXPECT_FALSE(model->isUnfinished());
    EXPECT_FALSE(harness.deps.pause->isScanPause());
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::None);
    EXPECT_EQ(model->selectionText(), "Selected: 0 items");
    // The tree is emptied, not removed: tree() is not null here, unlike before the first scan.
    EXPECT_TRUE(model->tree()->roots().empty());

    model->choose("/mem");
    EXPECT_FALSE(model->isPaused());
    ASSERT_TRUE(scanEnded());
    // The fresh scan lists b:20 before a:10 and keeps no tick from the scan that was left.
    EXPECT_EQ(LargeFilesHarness::listing(model->tree()->roots()), (std::vector<std::string>{"b:20", "a:10"}));
    EXPECT_EQ(states({"a", "b"}), (std::vector<int>{0, 0}));
}

TEST_F(LargeFileCleanerModel, TicksSpreadDownThroughOpenFoldersAndUpToFathersAndProtectedEntriesHaveNoBox)
{
    TempTree dir;
    dir.sizedFile("folder/one", 5);
    dir.sizedFile("folder/inner/two", 5);
    dir.sizedFile("files/x", 5);
    dir.sizedFile("files/y", 5);
    dir.sizedFile("system-file", 1);
    // system-file becomes a protected entry, so its row has no box of its own.
    ASSERT_TRUE(harness.protect(dir.path("system-file")));
    model->choose(dir.root());
    ASSERT_TRUE(scanEnded());

    // The folder is closed, so only its own state changes; its children get the tick once it is
    // expanded.
    model->clickBox(node("folder"));
    EXPECT_EQ(states({"folder", "folder/one", "folder/inner", "folder/inner/two"}), (std::vector<int>{1, 0, 0, 0}))
        << "a closed folder's rows take the tick when it opens";
    model->expanded(node("folder"));
    EXPECT_EQ(states({"folder", "folder/one", "folder/inner", "folder/inner/two"}), (std::vector<int>{1, 1, 1, 1}))
        << "one step below the folder that opened";

    // Unticking one child makes the folder partly ticked (2), while the sibling folder inner keeps
    // its tick.
    model->clickBox(node("folder/one"));
    EXPECT_EQ(states({"folder", "folder/one", "folder/inner"}), (std::vector<int>{2, 0, 1}));
    model->collapsed(node("folder"));
    EXPECT_FALSE(node("folder")->isExpand());
    model->expanded(node("folder"));
    EXPECT_EQ(states({"folder/one", "folder/inner"}), (std::vector<int>{0, 1}))
        << "a partly ticked folder that opens keeps its children's ticks";
    // The ticked inner folder counts as one item; the file inside it is not counted separately.
    EXPECT_EQ(model->selectionText(), "Selected: 1 items") << "a ticked folder goes whole";

    model->expanded(node("files"));
    model->clickBox(node("files/x"));
    model->clickBox(node("files/y"));
    // Both files are ticked and the folder holds no sub-folder, so the folder turns fully ticked.
    EXPECT_EQ(stateOf("files"), 1) << "every child ticked and no sub-folder";
    model->clickBox(node("folder/one"));
    // one and inner are both ticked again, but folder stays at 2 because it holds a sub-folder.
    EXPECT_EQ(stateOf("folder"), 2) << "a folder that holds a sub-folder is never ticked through its children";
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::Some);

    model->clickBox(node("system-file"));
    EXPECT_EQ(stateOf("system-file"), 0);
    model->clickHeaderBox();
    EXPECT_EQ(stateOf("system-file"), 1) << "the header box ticks it like any other";
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::All);
}

TEST_F(LargeFileCleanerModel, DeletingSomeKeepsTheListUntickedAndDeletingEverythingGoesBack)
{
    TempTree dir;
    dir.sizedFile("a", 30);
    dir.sizedFile("b", 20);
    dir.sizedFile("c", 10);
    model->choose(dir.root());
    ASSERT_TRUE(scanEnded());

    model->clickBox(node("a"));
    model->clickBox(node("b"));
    // a and b are deleted from disk, but c is left, so the page stays on List.
    ASSERT_TRUE(deleteTicked());
    EXPECT_FALSE(fs::exists(dir.path("a")));
    EXPECT_FALSE(fs::exists(dir.path("b")));
    EXPECT_EQ(model->page(), Page::List);
    EXPECT_EQ(LargeFilesHarness::listing(model->tree()->roots()), (std::vector<std::string>{"c:10"}));
    EXPECT_EQ(model->headerState(), LargeFilesPageModel::None);
    EXPECT_EQ(model->selectionText(), "Selected: 0 items");

    // Nothing is ticked, so no deletion starts and the count stays at the 1 from the first
    // deletion.
    model->deleteTicked();
    clock->advance(LargeFilesPageModel::removeDelayMs);
    EXPECT_EQ(deletions, 1) << "nothing ticked: no deletion";

    // Every row is ticked; once the last entry is gone, the model returns to Start.
    model->clickHeaderBox();
    ASSERT_TRUE(deleteTicked());
    EXPECT_FALSE(fs::exists(dir.path("c")));
    EXPECT_EQ(model->page(), Page::Start);
}

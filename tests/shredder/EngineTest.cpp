/*
 * Tests for the engine that erases listed items through an external erase tool, and for the
 * sequence builder and volume-type check it depends on. Each run hands items to a SecureEraser,
 * waits for the delegate's end callback, then checks three things: the delegate's counts, the tool
 * invocations recorded by the fake tool, and what is left on the disk. Most cases use
 * FakeEraseTool, whose removal, exit status and timing the tests set. The later groups run the
 * real tool against hostile trees, changed items, paths longer than the system limit and a real
 * ext4 volume, and check a canary tree outside the erase area.
 */
#include "ShredHarness.h"

#include "platform/Bundle.h"
#include "platform/Fd.h"
#include "platform/OpenBelow.h"
#include "platform/UserDefaults.h"
#include "shredder/SecureEraser.h"
#include "shredder/ShredReport.h"
#include "shredder/ShredSequence.h"
#include "shredder/VolumeFormat.h"
#include "support/FakeFolders.h"
#include "support/HostileTree.h"
#include "support/TempMount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what the engine reports so the tests can compare counts and progress after the run has
// ended.
class RecordingEngineDelegate : public SecureEraserDelegate {
public:
    void erasingEnded(const std::vector<ShredItem> &results) override
    {
        // Counted rather than flagged, so a test can check that the run ended exactly once.
        ++ends;
        // Only the size is kept; the tests compare it with the number of items they handed in.
        handled = results.size();
    }
    // The percentage is truncated to an int so it can be compared with whole numbers such as 25 or
    // 50.
    void removeProgress(float percent, const std::string &path) override { progress.emplace_back(int(percent), path); }
    void itemFailed() override { ++failures; }

    int ends = 0;
    int failures = 0;
    size_t handled = 0;
    std::vector<std::pair<int, std::string>> progress;
};

// Builds a row the way the list would for a path. With no '/' in the path, find_last_of gives npos
// and npos + 1 wraps to 0, so the name becomes the whole path. The place is taken at the moment
// the row is built.
ShredItem item(const std::string &path, bool isDir = false)
{
    ShredItem obj;
    obj.url = path;
    obj.name = QString::fromStdString(path.substr(path.find_last_of('/') + 1));
    obj.isDir = isDir;
    obj.place = ItemPlace::record(path);
    return obj;
}

// Reduces a sequence to its paths so order and duplicates can be checked with plain vector
// comparisons.
std::vector<std::string> urls(const std::vector<ShredItem> &items)
{
    std::vector<std::string> paths;
    for (const ShredItem &obj : items)
        paths.push_back(obj.url);
    return paths;
}

class ShredderEngine : public ::testing::Test {
protected:
    // Runs the items to the end of the run.
    void run(std::vector<ShredItem> items) { run(std::move(items), engine); }
    // Blocks until the delegate has seen an end, then drains queued events so signals posted at
    // the end arrive before the caller asserts.
    void run(std::vector<ShredItem> items, SecureEraser &with)
    {
        with.setDelegate(&delegate);
        with.eraseItems(std::move(items));
        ASSERT_TRUE(waitFor([this] { return delegate.ends > 0; }));
        QCoreApplication::processEvents();
    }

    ServicesScope services;
    FakeEraseTool tool;
    TempTree dir;
    RecordingEngineDelegate delegate;
    SecureEraser engine;
};

} // namespace

// The first case stores nothing, so it checks the option for whatever count is present before any
// value is set. Counts other than 3, 7 and 35 give the same option, as do values that are not
// integers.
TEST_F(ShredderEngine, PassCountFromTheUserDefaultChoosesTheToolOption)
{
    const struct {
        QVariant stored;
        QString option;
    } cases[] = {{{}, "-fsvrz"},
                 {0, "-fsvrz"},
                 {-3, "-fsvrz"},
                 {1, "-fsvrz"},
                 {2, "-fsvrz"},
                 {3, "-fEvrz"},
                 {7, "-fmvrz"},
                 {10, "-fsvrz"},
                 // A value of another type is no count at all.
                 {QString("35"), "-fsvrz"},
                 {true, "-fsvrz"},
                 {35, "-fvrz"}};
    for (const auto &c : cases) {
        // An invalid QVariant means the previous stored value is left as it is.
        if (c.stored.isValid()) {
            ASSERT_TRUE(platform::UserDefaults::setValue("EraserTimes", c.stored));
        }
        EXPECT_EQ(SecureEraser::eraserOption(SecureEraser::getEraserTimes()), c.option)
            << c.stored.toString().toStdString();
    }
    // The value is read for every file, and the path comes after "--".
    const std::string file = dir.sizedFile("data", 10);
    run({item(file)});
    ASSERT_EQ(tool.runs().size(), 1);
    EXPECT_TRUE(tool.runs().front().startsWith("-fvrz --progress --in=")) << tool.runs().front().toStdString();
    EXPECT_TRUE(tool.runs().front().endsWith(" -- " + QString::fromStdString(file)));
}

TEST_F(ShredderEngine, ProgressForOneItemAndForFour)
{
    const std::string one = dir.sizedFile("one", 10);
    run({item(one)});
    // With a single item, the one progress report is expected at 30 for that path.
    EXPECT_EQ(delegate.progress, (std::vector<std::pair<int, std::string>>{{30, one}}));
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_FALSE(exists(one));

    RecordingEngineDelegate four;
    SecureEraser engine2;
    engine2.setDelegate(&four);
    std::vector<ShredItem> items;
    for (const char *name : {"a", "b", "c", "d"})
        items.push_back(item(dir.sizedFile(name, 10)));
    engine2.eraseItems(items);
    ASSERT_TRUE(waitFor([&four] { return four.ends > 0; }));
    std::vector<int> percents;
    for (const auto &[percent, path] : four.progress)
        percents.push_back(percent);
    // With four items, each report gives the share done before that item, 100 * index / 4: 0, 25,
    // 50, 75.
    EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(four.progress[2].second, items[2].url);
    EXPECT_EQ(four.failures, 0);
    EXPECT_EQ(four.handled, 4u);
}

// What is left on the disk decides, not the tool's exit status: a file still there failed even
// when the tool said it was done, and a file gone was shredded whatever its status.
TEST_F(ShredderEngine, ItemIsShreddedWhenItIsGoneFromTheDisk)
{
    const struct {
        bool removes;
        int status;
        bool erased;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, true}, {false, 1, false}};
    for (const auto &c : cases) {
        tool.removes(c.removes);
        tool.exitsWith(c.status);
        RecordingEngineDelegate recorded;
        // A fresh engine and delegate per case keep counts from earlier cases out of the check.
        SecureEraser one;
        one.setDelegate(&recorded);
        one.eraseItems({item(dir.sizedFile("data", 10))});
        ASSERT_TRUE(waitFor([&recorded] { return recorded.ends > 0; }));
        EXPECT_EQ(recorded.failures, c.erased ? 0 : 1) << c.removes << c.status;
    }
}

TEST_F(ShredderEngine, MixedTreeGoesInOrderOncePerPathWithoutFollowingLinks)
{
    // The symlink targets live in a separate tree so a followed link would show up as damage to
    // "precious".
    TempTree outside;
    outside.file("target/precious", "keep me");
    const std::string top = dir.folder("top");
    dir.sizedFile("top/data", 10);
    dir.file("top/empty");
    dir.sizedFile("top/sub/inner", 10);
    dir.folder("top/sub/void");
    dir.sizedFile("top/Tool.app/Contents/bin", 10);
    dir.link("top/out", outside.path("target"));
    dir.link("toplink", outside.path("target"));
    const std::string bundle = dir.folder("Whole.app");
    dir.sizedFile("Whole.app/Contents/exe", 10);

    std::vector<ShredItem> rows{item(top, true), item(dir.path("top/data")), item(dir.path("toplink"), true),
                                item(bundle, true)};
    ShredItem unchecked = item(dir.sizedFile("kept", 10));
    unchecked.isSelect = false;
    rows.push_back(unchecked);
    // The unchecked row and the duplicate row for top/data exercise filtering and de-duplication
    // in the builder.
    const std::vector<ShredItem> sequence = ShredSequence::build(rows);

    // Each folder after its own content; the row inside the checked folder only once.
    const std::vector<std::string> paths = urls(sequence);
    // Returns the index of a path, or paths.size() when it is absent, which the "stays out" checks
    // below rely on.
    const auto at = [&paths](const std::string &path) {
        return std::find(paths.begin(), paths.end(), path) - paths.begin();
    };
    // Worked count: 9 entries under top (data, empty, inner, void, sub, bin, Contents, Tool.app,
    // the link out), then top itself, toplink and Whole.app, giving 12.
    EXPECT_EQ(paths.size(), 12u);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), dir.path("top/data")), 1);
    EXPECT_LT(at(dir.path("top/sub/inner")), at(dir.path("top/sub")));
    EXPECT_LT(at(dir.path("top/sub/void")), at(dir.path("top/sub")));
    // A bundle inside a checked folder is expanded like any folder; only a bundle checked on its
    // own stays a single item.
    EXPECT_LT(at(dir.path("top/Tool.app/Contents/bin")), at(dir.path("top/Tool.app/Contents")));
    EXPECT_LT(at(dir.path("top/Tool.app/Contents")), at(dir.path("top/Tool.app")));
    // Index 9 means every one of top's 9 entries comes before top itself.
    EXPECT_EQ(at(top), 9);
    EXPECT_EQ(paths[10], dir.path("toplink"));
    EXPECT_EQ(paths[11], bundle) << "a checked bundle is one item";
    EXPECT_EQ(at(dir.path("kept")), long(paths.size())) << "unchecked rows stay out";
    EXPECT_EQ(at(dir.path("top/out/precious")), long(paths.size())) << "links are never entered";

    run(sequence);
    EXPECT_EQ(delegate.failures, 0);
    EXPECT_EQ(delegate.handled, sequence.size());
    EXPECT_FALSE(exists(top));
    EXPECT_FALSE(exists(dir.path("toplink")));
    EXPECT_FALSE(exists(bundle));
    EXPECT_TRUE(exists(dir.path("kept")));
    EXPECT_EQ(readFile(outside.path("target/precious")), "keep me");
    // Only files with data reach the tool; the bundle's file went unwritten with the bundle.
    QStringList erased;
    for (const QString &line : tool.runs())
        erased << line.section(" -- ", 1);
    erased.sort();
    // Sorted byte-wise, so "top/Tool.app" comes before "top/data" because 'T' sorts below 'd'.
    EXPECT_EQ(erased, (QStringList{QString::fromStdString(dir.path("top/Tool.app/Contents/bin")),
                                   QString::fromStdString(dir.path("top/data")),
                                   QString::fromStdString(dir.path("top/sub/inner"))}));
}

TEST_F(ShredderEngine, FolderWithAFileLeftFailsAndStaysWhileTheRunGoesOn)
{
    // Creating the file also creates the folder top that the row below refers to.
    dir.sizedFile("top/stuck", 10);
    const std::string last = dir.file("last");
    tool.removes(false);
    run(ShredSequence::build({item(dir.path("top"), true), item(last)}));
    // Handled is 3: stuck, its folder top, and last. Two of these fail because top cannot go while
    // stuck remains.
    EXPECT_EQ(delegate.failures, 2) << "the file and its folder";
    EXPECT_TRUE(exists(dir.path("top/stuck")));
    EXPECT_FALSE(exists(last)) << "an empty file goes without the tool";
    EXPECT_EQ(delegate.handled, 3u);
}

TEST_F(ShredderEngine, CancelDuringASleepingToolEndsTheRunOnce)
{
    // The tool sleeps long enough that only a cancel can end the run within the 5-second bound
    // checked below.
    tool.sleepSeconds(30);
    const std::vector<ShredItem> items{item(dir.sizedFile("a", 10)), item(dir.sizedFile("b", 10)),
                                       item(dir.sizedFile("c", 10))};
    engine.setDelegate(&delegate);
    engine.eraseItems(items);
    // Waits for the first tool launch, so the cancel lands while the first item is in hand.
    ASSERT_TRUE(waitFor([this] { return tool.runs().size() == 1; }));
    QElapsedTimer timer;
    timer.start();
    engine.cancel();
    // A second cancel must not produce a second end or any extra failure.
    engine.cancel();
    ASSERT_TRUE(waitFor([this] { return delegate.ends > 0; }));
    EXPECT_LT(timer.elapsed(), 5000);
    // A wait whose condition never holds serves as a 100 ms pause that lets late events arrive.
    waitFor([] { return false; }, 100); // nothing further may arrive
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_EQ(delegate.failures, 1) << "the item in hand was not erased";
    EXPECT_EQ(tool.runs().size(), 1);
    EXPECT_TRUE(exists(items[1].url));
    EXPECT_TRUE(exists(items[2].url));
}

TEST_F(ShredderEngine, ANameThatIsNotTextReachesTheToolOnItsStandardInput)
{
    const std::string odd = dir.sizedFile("not \xff text", 10);
    run({item(odd)});
    EXPECT_EQ(delegate.failures, 0);
    EXPECT_FALSE(exists(odd));
    // One item is expected to produce two recorded tool runs. The first passes "-" as its path,
    // meaning it reads the name from standard input.
    ASSERT_EQ(tool.runs().size(), 2);
    EXPECT_TRUE(tool.runs().front().startsWith("-fsvrz --progress --in="));
    EXPECT_TRUE(tool.runs().front().endsWith(" -- -"));
}

TEST_F(ShredderEngine, AToolPastItsTimeLimitIsStoppedAndTheRunGoesOn)
{
    // A 300 ms quiet limit against a tool that sleeps silently for 30 s makes the engine stop the
    // tool.
    SecureEraser impatient(ShredderDeps{.eraseQuietMs = 300});
    tool.sleepSeconds(30); // silent: no progress at all
    const std::string slow = dir.sizedFile("slow", 10);
    const std::string blank = dir.file("blank");
    QElapsedTimer took;
    took.start();
    run({item(slow), item(blank)}, impatient);
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(delegate.failures, 1);
    EXPECT_EQ(delegate.handled, 2u);
    EXPECT_TRUE(exists(slow));
    // The empty file after the stopped one is still removed, showing the run continued.
    EXPECT_FALSE(exists(blank));
}

TEST_F(ShredderEngine, MissingToolFailsTheItemAndTheRunGoesOn)
{
    QTemporaryDir empty;
    // The bundle is swapped for one whose tool directory is an empty temporary folder, so no tool
    // can be found there.
    platform::services().bundle = std::make_shared<FixedBundle>(platform::Bundle::resourcesDir(), empty.path());
    const std::string data = dir.sizedFile("data", 10);
    const std::string blank = dir.file("blank");
    run({item(data), item(blank)});
    EXPECT_EQ(delegate.failures, 1);
    EXPECT_EQ(delegate.handled, 2u);
    EXPECT_TRUE(exists(data));
    EXPECT_FALSE(exists(blank));
}

TEST(VolumeFormatTest, TypeComesFromTheNearestMountAndFuseAsksTheDevice)
{
    FakeMountTable mounts;
    mounts.add("/", "ext4");
    mounts.add("/mnt/win", "ntfs3");
    mounts.add("/media/usb", "fuseblk");
    mounts.add("/media/usb2", "fuseblk");
    // The result depends on the device, so the two fuseblk mounts can differ; only one device
    // probes as ntfs.
    const auto probe = [](const std::string &device) { return device == "/dev/fake2" ? "ntfs" : "exfat"; };
    EXPECT_TRUE(VolumeFormat::isNTFS("/mnt/win/a/b", mounts, probe));
    EXPECT_TRUE(VolumeFormat::isNTFS("/media/usb/x", mounts, probe));
    EXPECT_FALSE(VolumeFormat::isNTFS("/media/usb2/x", mounts, probe));
    // "/mnt/windows" and "/mnt/winx" do not fall under "/mnt/win" because matching is by whole
    // path component. They fall back to "/", which is ext4.
    EXPECT_FALSE(VolumeFormat::isNTFS("/mnt/windows/x", mounts, probe));
    EXPECT_EQ(VolumeFormat::typeOf("/mnt/winx", mounts, probe), "ext4");
}

// Every kind of link out is set up, and the canary files are expected to keep the content "keep"
// after the real tool has run.
TEST(ShredderEngineWithTheRealTool, HostileTreeLeavesEverythingOutsideWhole)
{
    ServicesScope services;
    TempTree dir;
    TempTree canary;
    canary.file("file", "keep");
    canary.file("dir/inner", "keep");
    canary.file("dir/victim", "keep");
    canary.file("shared", "keep");
    dir.sizedFile("top/data", 5000);
    dir.link("top/link-out", canary.path("file"));
    dir.link("top/dir-out", canary.path("dir"));
    ASSERT_EQ(mkfifo(dir.path("top/fifo").c_str(), 0600), 0);
    // A hard link shares its inode with the canary's "shared", so overwriting it would change the
    // canary.
    ASSERT_EQ(link(canary.path("shared").c_str(), dir.path("top/hard").c_str()), 0);
    dir.sizedFile("top/swap/victim", 5000);
    const std::string mountPoint = dir.folder("top/mnt");
    // Bind mounting needs privileges; without them the mount case is reported and its check is
    // skipped.
    const bool bound = mount(canary.path("dir").c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!bound)
        std::cout << "[ NOTE     ] no bind mount here (" << strerror(errno) << "): that case is left out\n";

    const std::vector<ShredItem> sequence = ShredSequence::build({item(dir.path("top"), true)});
    // Between the listing and the run, a folder is swapped for a link to the canary.
    ASSERT_EQ(rename(dir.path("top/swap").c_str(), dir.path("swapped-away").c_str()), 0);
    dir.link("top/swap", canary.path("dir"));

    RecordingEngineDelegate delegate;
    SecureEraser engine;
    engine.setDelegate(&delegate);
    engine.eraseItems(sequence);
    const bool ended = waitFor([&delegate] { return delegate.ends > 0; }, 20000);
    // The mount is detached before the assertion so a failed wait does not leave it mounted.
    if (bound)
        umount2(mountPoint.c_str(), MNT_DETACH);
    ASSERT_TRUE(ended);

    for (const char *name : {"file", "dir/inner", "dir/victim", "shared"})
        EXPECT_EQ(readFile(canary.path(name)), "keep") << name;
    // At least four failures are expected: the FIFO, the swapped file, the hard link, and top,
    // which keeps them.
    EXPECT_GE(delegate.failures, 4) << "the FIFO, the swapped file, the hard link, and the folder that keeps them";
    EXPECT_FALSE(exists(dir.path("top/data")));
    EXPECT_TRUE(exists(dir.path("top/hard"))) << "a file with other names is not shredded";
    EXPECT_FALSE(exists(dir.path("top/link-out")));
    EXPECT_TRUE(exists(dir.path("top/fifo")));
    EXPECT_TRUE(exists(dir.path("swapped-away/victim")));
    if (bound) {
        EXPECT_TRUE(exists(canary.path("dir/inner"))) << "the mount was not entered";
    }
}

TEST(ShredderEngineWithTheRealTool, ItemsChangedSinceTheyWereAddedAreLeftAloneAndReportedAsTheyAre)
{
    ServicesScope services;
    // Each case builds an item, changes the disk between listing and erasing, and states the
    // expected outcome, reason and surviving file.
    const struct Case {
        const char *name;
        // Makes the row's item in `dir`, the canary's copy in `canary`; returns its path.
        std::function<std::string(TempTree &dir, TempTree &canary)> before;
        // What happens between Add and Shred.
        std::function<void(TempTree &dir, TempTree &canary, std::optional<TempMount> &mount)> after;
        ShredOutcome outcome;
        const char *reason;
        const char *survivor; // in `dir`, with the content "chosen"; empty when it must be gone
    } cases[] = {
        {"a file system mounted over its folder",
         [](TempTree &dir, TempTree &) { return dir.file("docs/report", "chosen"); },
         [](TempTree &dir, TempTree &, std::optional<TempMount> &mount) {
             // A tmpfs over docs hides the listed report, and a different file with the same name
             // appears on top of it.
             mount.emplace(TempMount::tmpfs(dir.path("docs")));
             if (mount->mounted())
                 dir.file("docs/report", "on the new mount");
         },
         ShredOutcome::Failed, "changed since it was added", "docs/report"},
        {"a bundle whose folder became a link",
         [](TempTree &dir, TempTree &canary) {
             canary.file("apps/Tool.app/Contents/exe", "keep");
             dir.file("apps/Tool.app/Contents/exe", "chosen");
             return dir.path("apps/Tool.app");
         },
         [](TempTree &dir, TempTree &canary, std::optional<TempMount> &) {
             // The real apps folder is moved aside, and a link to the canary's copy takes its
             // place.
             EXPECT_EQ(rename(dir.path("apps").c_str(), dir.path("apps-before").c_str()), 0);
             dir.link("apps", canary.path("apps"));
         },
         ShredOutcome::Failed, "a link now stands among its folders", "apps-before/Tool.app/Contents/exe"},
        {"a file replaced by another", [](TempTree &dir, TempTree &) { return dir.file("data", "chosen"); },
         [](TempTree &dir, TempTree &, std::optional<TempMount> &) {
             EXPECT_EQ(rename(dir.path("data").c_str(), dir.path("data-before").c_str()), 0);
             dir.file("data", "someone else's");
         },
         ShredOutcome::Failed, "changed since it was added", "data-before"},
        {"a file gone at its turn", [](TempTree &dir, TempTree &) { return dir.file("brief", "chosen"); },
         [](TempTree &dir, TempTree &, std::optional<TempMount> &) { unlink(dir.path("brief").c_str()); },
         ShredOutcome::Failed, "gone before its turn", ""},
        {"a file with another name",
         [](TempTree &dir, TempTree &canary) {
             const std::string file = dir.file("shared", "chosen");
             // The second name is in the canary tree, so shredding this file would alter the
             // canary.
             EXPECT_EQ(link(file.c_str(), canary.path("other-name").c_str()), 0);
             return file;
         },
         [](TempTree &, TempTree &, std::optional<TempMount> &) {}, ShredOutcome::Failed,
         "not shredded: other names exist", "shared"},
        {"a link to the canary",
         [](TempTree &dir, TempTree &canary) {
             canary.file("target", "keep");
             dir.link("link", canary.path("target"));
             return dir.path("link");
         },
         [](TempTree &, TempTree &, std::optional<TempMount> &) {}, ShredOutcome::LinkRemoved, "", ""},
        {"an unchanged file", [](TempTree &dir, TempTree &) { return dir.file("plain", std::string(70000, 'p')); },
         [](TempTree &, TempTree &, std::optional<TempMount> &) {}, ShredOutcome::Shredded, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree dir;
        TempTree canary;
        // A file that must stay untouched in every case, covered by the checksum check.
        canary.file("always/there", "keep");
        const std::string path = c.before(dir, canary);
        // The snapshot is taken after `before` has filled the canary, so later changes to it are
        // caught.
        const Canary check(canary.root());
        // The sequence is built before `after` changes the tree, as a list would be before Shred
        // is pressed.
        const std::vector<ShredItem> run = ShredSequence::build({item(path, true)});
        std::optional<TempMount> mount;
        c.after(dir, canary, mount);
        // The mount case is skipped when the system refuses the mount.
        if (mount && !mount->mounted()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << mount->refusal() << "\n";
            continue;
        }
        RecordingEngineDelegate delegate;
        SecureEraser engine;
        engine.setDelegate(&delegate);
        engine.eraseItems(run);
        ASSERT_TRUE(waitFor([&delegate] { return delegate.ends > 0; }, 20000));
        // Every case reports exactly one result, including the successful ones, so outcome and
        // reason can be compared.
        ASSERT_EQ(engine.failedItems().size(), 1u);
        const ShredItem &result = engine.failedItems().front();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason.toStdString(), c.reason);
        EXPECT_EQ(delegate.failures, c.outcome == ShredOutcome::Failed ? 1 : 0);
        if (mount) {
            EXPECT_EQ(readFile(dir.path("docs/report")), "on the new mount");
            // Unmounting shows the original report again, and the survivor check below reads it
            // for "chosen".
            mount.reset();
        }
        if (*c.survivor)
            EXPECT_EQ(readFile(dir.path(c.survivor)), "chosen");
        else
            EXPECT_FALSE(exists(path));
        EXPECT_TRUE(check.unchanged());
    }
}

// Stop reaches the tool while it is held after a pass: after the first one it ends the erase
// and the file stays; after the last one the tool has nothing left but the removal, and the
// file that is gone counts as shredded, Stop or not.
TEST(ShredderEngineWithTheRealTool, WhatAStopLeavesOnTheDiskDecidesTheResult)
{
    ServicesScope services;
    const struct {
        // Index of the tool's pause at which cancel is called; earlier pauses are resumed.
        int stopAt; // the pause of the tool at which Stop comes
        ShredOutcome outcome;
        const char *reason;
    } cases[] = {{0, ShredOutcome::Failed, "stopped before it was fully overwritten"}, {1, ShredOutcome::Shredded, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        TempTree dir;
        const std::string file = dir.sizedFile("data", 100 << 10);
        EraseToolPause pause;
        RecordingEngineDelegate delegate;
        SecureEraser engine;
        engine.setDelegate(&delegate);
        engine.eraseItems({item(file)});
        int index = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                if (pause.reached()) {
                    // index counts the pauses reached. Each pause before stopAt is resumed, and
                    // the one at stopAt is answered with cancel instead.
                    if (index++ == c.stopAt)
                        engine.cancel(); // the signal that asks the tool to stop ends its wait
                    else
                        pause.resume();
                }
                return delegate.ends > 0;
            },
            20000));
        ASSERT_EQ(engine.failedItems().size(), 1u);
        EXPECT_EQ(engine.failedItems().front().outcome, c.outcome);
        EXPECT_EQ(engine.failedItems().front().reason.toStdString(), c.reason);
        EXPECT_EQ(delegate.failures, c.outcome == ShredOutcome::Failed ? 1 : 0);
        EXPECT_EQ(exists(file), c.outcome == ShredOutcome::Failed);
    }
}

// A chain of folders deeper than the longest path the system takes: everything in it is
// reached from the folder above it, and what stays is named.
TEST(ShredderEngineWithTheRealTool, PathsPastTheSystemLimitAreShreddedAndWhatStaysIsNamed)
{
    ServicesScope services;
    const std::string name(200, 'd');
    // Worked length: 25 levels of 200-byte names plus separators exceed 5,000 bytes, past
    // PATH_MAX.
    constexpr int depth = 25; // 5,000 bytes of path
    for (const bool fifoAtTheBottom : {false, true}) {
        SCOPED_TRACE(fifoAtTheBottom ? "a FIFO at the bottom" : "a file at the bottom");
        TempTree dir;
        const std::string top = dir.folder("top");
        ASSERT_TRUE(makeChain(top, depth, name, "secret", std::string(5000, 's')));
        if (fifoAtTheBottom) {
            // The bottom folder cannot be reached by a full path, so it is opened relative to a
            // descriptor for top.
            const platform::Fd topFd(open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            const platform::Fd bottom(
                platform::openBelow(topFd.get(), chainPath(name, depth - 1, name), O_PATH | O_DIRECTORY));
            ASSERT_TRUE(bottom.ok());
            ASSERT_EQ(mkfifoat(bottom.get(), "fifo", 0600), 0);
        }
        const ShredItem row = item(top, true);
        const std::vector<ShredItem> sequence = ShredSequence::build({row});
        for (const ShredItem &each : sequence)
            EXPECT_LT(each.url.size(), size_t(PATH_MAX));
        EXPECT_EQ(
            std::count_if(sequence.begin(), sequence.end(), [](const ShredItem &each) { return each.wholeFolder; }), 1);

        RecordingEngineDelegate delegate;
        SecureEraser engine;
        engine.setDelegate(&delegate);
        engine.eraseItems(sequence);
        ASSERT_TRUE(waitFor([&delegate] { return delegate.ends > 0; }, 20000));
        // The FIFO cannot be shredded, so top and the chain above it stay; with a plain file,
        // everything goes.
        EXPECT_EQ(exists(top), fifoAtTheBottom);
        const QString note = ShredReport::endNote({row}, engine.failedItems());
        if (fifoAtTheBottom) {
            EXPECT_TRUE(note.startsWith("Still on the disk: top (")) << note.toStdString();
            EXPECT_TRUE(note.endsWith("d/fifo: not a regular file, left alone).")) << note.toStdString();
            // The note names the FIFO in a shortened form and stays under 300 characters despite
            // the 5,000-byte path.
            EXPECT_LT(note.size(), 300);
        } else {
            EXPECT_EQ(delegate.failures, 0);
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        }
    }
}

namespace {

// A real ext4 volume with a canary folder on it, checked by checksum at the end.
class ShredderEngineOnExt4 : public ::testing::Test {
protected:
    // Skips the test when the ext4 image cannot be mounted. Otherwise it writes a canary file on
    // the volume and records its state.
    void SetUp() override
    {
        volume.emplace(TempMount::ext4(dir.path("image"), dir.folder("vol"), 32));
        if (!volume->mounted())
            GTEST_SKIP() << volume->refusal();
        dir.file("vol/canary/a", std::string(70000, 'k'));
        canary = std::make_unique<Canary>(dir.path("vol/canary"));
    }
    void TearDown() override
    {
        // The check runs only when the volume mounted, because a skipped SetUp leaves canary
        // unset.
        if (volume->mounted()) {
            EXPECT_TRUE(canary->unchanged());
        }
    }

    ServicesScope services;
    TempTree dir;
    std::optional<TempMount> volume;
    std::unique_ptr<Canary> canary;
};

} // namespace

// The tool lifts a read-only mode and an immutable mark to overwrite; killed before it could
// put them back, the engine does.
TEST_F(ShredderEngineOnExt4, AKilledToolLeavesTheModeAndTheMarksAsTheyWere)
{
    const struct {
        const char *name;
        int quietMs;
        bool killedFromOutside;
        const char *reason;
    } cases[] = {
        {"killed by the engine when the disk takes nothing more", 1000, false, "the disk stopped taking data"},
        {"killed from outside", 60000, true, "the erase tool ended before it was done"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("vol/locked", std::string(100 << 10, 'l'));
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        ASSERT_TRUE(setImmutable(file, true));
        // Never resumed, so the tool stays held with the file unlocked until it is killed.
        EraseToolPause pause; // never resumed
        RecordingEngineDelegate delegate;
        SecureEraser engine(ShredderDeps{.eraseQuietMs = c.quietMs});
        engine.setDelegate(&delegate);
        engine.eraseItems({item(file)});
        ASSERT_TRUE(waitFor(
            [&] {
                // reached() gives the tool's pid once it is held, which is what lets the test send
                // SIGKILL.
                if (const std::optional<pid_t> tool = pause.reached(); tool && c.killedFromOutside)
                    kill(*tool, SIGKILL);
                return delegate.ends > 0;
            },
            20000));
        ASSERT_EQ(engine.failedItems().size(), 1u);
        EXPECT_EQ(engine.failedItems().front().outcome, ShredOutcome::Failed);
        EXPECT_EQ(engine.failedItems().front().reason.toStdString(), c.reason);
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        // The file's permission bits must be back at 0444 and its immutable flag set again, as
        // before the erase.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        const platform::Fd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        int flags = 0;
        ASSERT_EQ(ioctl(fd.get(), FS_IOC_GETFLAGS, &flags), 0);
        EXPECT_TRUE(flags & FS_IMMUTABLE_FL);
        // The flag is cleared and the file removed so the next case can create the same path.
        setImmutable(file, false);
        unlink(file.c_str());
    }
}

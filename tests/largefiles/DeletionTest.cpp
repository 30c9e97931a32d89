/*
 * Drives deletions of ticked entries through LargeFilesHarness on real temporary trees. Each test
 * checks what stays on disk, what the tree still lists, node states, progress and failure reports.
 * A test builds files with TempTree, scans them to the end, ticks nodes with setState, may install
 * its own remover on the harness, and then calls deleteTicked, which waits for the 100 progress
 * report. Canaries outside the scanned folder show that nothing outside changes. Some tests mount
 * memory or ext4 volumes and skip when the host refuses.
 */
#include "LargeFilesHarness.h"

#include "platform/Dispatch.h"
#include "support/HostileTree.h"
#include "support/TempMount.h"
#include "support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class Deletion : public ::testing::Test {
protected:
    // Finds a node by a slash-separated path of names from the top level, and records a test
    // failure naming that path when none is found.
    FileNode &at(const std::string &relative)
    {
        FileNode *node = LargeFilesHarness::find(*tree, relative);
        EXPECT_TRUE(node) << relative;
        return *node;
    }
    // Uses symlink_status so a link counts as existing whether or not its target does.
    bool exists(const std::string &relative) const { return fs::exists(fs::symlink_status(dir.path(relative))); }

    LargeFilesHarness harness;
    TempTree dir;
    std::shared_ptr<FileTree> tree;
};

} // namespace

TEST_F(Deletion, OneItemReportsThirtyThenHundred)
{
    dir.sizedFile("one", 10);
    dir.sizedFile("keep", 5);
    tree = harness.scan(dir.root());
    at("one").setState(1);
    ASSERT_TRUE(harness.deleteTicked(tree));
    const QString shown = QString::fromStdString(dir.path("one"));
    // Deleting one item reports 30 and then 100, each paired with that item's full path.
    EXPECT_EQ(harness.delegate.progress, (std::vector<std::pair<int, QString>>{{30, shown}, {100, shown}}));
    EXPECT_FALSE(exists("one"));
    EXPECT_TRUE(exists("keep"));
    // The deleted node leaves the tree, while keep stays listed with its size of 5.
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"keep:5"}));
}

TEST_F(Deletion, StopBeforeTheSecondOfThreeKeepsTheRestUnticked)
{
    dir.sizedFile("a", 30);
    dir.sizedFile("b", 20);
    dir.sizedFile("c", 10);
    tree = harness.scan(dir.root());
    for (const char *name : {"a", "b", "c"})
        at(name).setState(1);
    LargeFileSelection &controller = harness.controller;
    // Called once per ticked item. This remover asks for a stop inside the first call, then
    // removes the path itself, returning ENOENT with the path when fs::remove finds nothing.
    harness.remover = ([&controller](const platform::RemovalRoot &, const std::string &path,
                                     const std::optional<platform::ItemIdentity> &,
                                     const platform::RemovalWatch &) -> platform::PathError {
        controller.stopRemove(); // the user presses Stop while the first item goes
        if (fs::remove(path))
            return {};
        return {ENOENT, path};
    });
    // The tree lists the largest first (a 30, b 20, c 10), so a is the item in hand when the stop
    // arrives.
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_FALSE(exists("a"));
    EXPECT_TRUE(exists("b"));
    EXPECT_TRUE(exists("c"));
    // The last report is 100 with b's path, the item the run reached when it ended.
    EXPECT_EQ(harness.delegate.progress.back(), std::make_pair(100, QString::fromStdString(dir.path("b"))));
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"b:20", "c:10"}));
    EXPECT_EQ(at("b").state(), 0);
    EXPECT_EQ(at("c").state(), 0);
    // The select-all header ends at state 0 with a count of 0, since nothing is ticked any more.
    EXPECT_EQ(harness.delegate.headers.back(), std::make_pair(0, 0));
}

// Stop reaches the folder in hand between two of its entries: a deletion of 100,000 entries
// ends within a second of it, what went is gone from the list, and the folder stays listed,
// unticked, with exactly what is left in it.
TEST_F(Deletion, StopEndsAHundredThousandEntryFolderWithinASecondAndItStaysWithWhatIsLeft)
{
    TempTree outside;
    Canary canary(outside.path("canary"));
    const std::string scan = dir.folder("scan");
    // On a memory file system where one may be mounted, so that the tree is made fast.
    const auto memory = ScopedMount::tmpfs(scan, "size=64m,nr_inodes=200000");
    ASSERT_TRUE(makeWideTree(dir.folder("scan/big"), 100, 1000, 1));
    dir.sizedFile("scan/small", 10);
    tree = harness.scan(scan);
    at("big").setState(1);
    at("small").setState(1);

    LargeFileSelection &controller = harness.controller;
    std::atomic<int> removed{0};
    std::chrono::steady_clock::time_point stopped{};
    // Wraps the real removal so every removed entry is counted after the deletion's own callback
    // has run.
    harness.remover = [&](const platform::RemovalRoot &root, const std::string &path,
                          const std::optional<platform::ItemIdentity> &seen, const platform::RemovalWatch &watch) {
        platform::RemovalWatch counting = watch;
        // told holds the original callback by value, so the wrapper chains to it rather than to
        // itself.
        counting.removed = [&, told = watch.removed](const platform::RemovedEntry &entry) {
            told(entry);
            // The stop is posted to the main thread instead of being called here. stopped records
            // when it actually ran, so the one-second bound is measured from the stop itself.
            if (++removed == 20000) // the user presses Stop a fifth of the way in
                platform::Dispatch::mainAsync([&] {
                    stopped = std::chrono::steady_clock::now();
                    controller.stopRemove();
                });
        };
        return LargeFileCleanerDeps::removeItem(root, path, seen, counting);
    };
    ASSERT_TRUE(harness.deleteTicked(tree));
    const auto ended = std::chrono::steady_clock::now();

    // A default time point would mean the stop never ran, and the timing check below would then
    // prove nothing.
    ASSERT_NE(stopped, std::chrono::steady_clock::time_point{});
    EXPECT_LT(ended - stopped, std::chrono::seconds(1));
    const size_t left = countEntries(scan + "/big");
    // The stop came at 20,000 removed, so more than half of the 100,000 entries must remain.
    EXPECT_GT(left, 50000u) << "the rest is kept";
    EXPECT_TRUE(exists("scan/small"));
    EXPECT_TRUE(harness.delegate.failures.empty()) << "a stop is no failure";
    size_t listed = 0;
    size_t files = 0;
    // Walks every node under big depth first, counting the listed entries and the files among
    // them.
    std::vector<const FileNode *> below{&at("big")};
    while (!below.empty()) {
        const FileNode *node = below.back();
        below.pop_back();
        for (const auto &child : node->children()) {
            ++listed;
            files += !child->isDirectory();
            below.push_back(child.get());
        }
    }
    EXPECT_EQ(listed, left) << "the folder lists exactly what is left in it";
    // Each file holds one byte, so big's size must equal its file count.
    EXPECT_EQ(at("big").size(), files) << "of one byte each";
    EXPECT_EQ(at("big").state(), 0);
    EXPECT_EQ(at("small").state(), 0);
    // small, untouched and unticked, still comes last because big keeps far more bytes.
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()).back(), "small:10");
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(Deletion, TickedFolderGoesWholeAndALinkGoesWithoutItsTarget)
{
    TempTree outside;
    outside.sizedFile("target/precious", 100);
    dir.sizedFile("folder/inner/x", 10);
    dir.sizedFile("folder/y", 10);
    dir.link("link", outside.path("target"));
    tree = harness.scan(dir.root());
    ASSERT_FALSE(at("link").isDirectory()) << "a link is listed as itself";
    at("folder").setState(1);
    at("link").setState(1);
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_FALSE(exists("folder"));
    EXPECT_FALSE(exists("link"));
    // The target outside the scan survives, because the link was removed as itself and not
    // followed.
    EXPECT_TRUE(fs::exists(outside.path("target/precious")));
    // Both ticked roots are gone and nothing else sat at the top, so the root list is empty.
    EXPECT_TRUE(tree->roots().empty());
}

TEST_F(Deletion, AFailedRemovalStaysListedAndTickedAndIsReportedOnce)
{
    dir.sizedFile("top/mid/gone", 40);
    dir.sizedFile("top/mid/stays", 30);
    dir.sizedFile("top/other", 50);
    dir.sizedFile("second", 60);
    tree = harness.scan(dir.root());
    ASSERT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"top:120", "second:60"}));
    // Only paths ending in second are removed. Every other path reports EACCES without touching
    // the disk, and second reports ENOENT if fs::remove finds nothing.
    harness.remover = [](const platform::RemovalRoot &, const std::string &path,
                         const std::optional<platform::ItemIdentity> &,
                         const platform::RemovalWatch &) -> platform::PathError {
        if (path.ends_with("second") && fs::remove(path))
            return {};
        return {path.ends_with("second") ? ENOENT : EACCES, path};
    };
    // Folders that hold ticked entries get state 2, and the ticked entries get state 1.
    at("top").setState(2);
    at("top/mid").setState(2);
    at("top/mid/gone").setState(1);
    at("top/other").setState(1);
    at("second").setState(1);
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_TRUE(exists("top/mid/gone")) << "the double refused";
    EXPECT_FALSE(exists("second"));
    // top keeps all 120 bytes, because both items ticked under it (gone and other) were refused.
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"top:120"}));
    EXPECT_EQ(at("top/mid/gone").state(), 1) << "what failed stays ticked";
    EXPECT_EQ(at("top/other").state(), 1);
    EXPECT_EQ(at("top/mid").state(), 2);
    EXPECT_EQ(at("top").state(), 2);
    // A single notice counts the two refused items, gone and other.
    EXPECT_EQ(harness.delegate.failures, std::vector<int>{2}) << "one notice for the whole deletion";
    // The expected log line carries the strerror text and errno of EACCES followed by the full
    // path.
    const QString line =
        "--delete file error ---:: Permission denied (13) " + QString::fromStdString(dir.path("top/mid/gone"));
    EXPECT_EQ(harness.services.log->lines().filter(line).size(), 1) << "what failed, the errno and the path";
}

// The real removal, on what a hostile user or an unlucky moment leaves in the chosen folder.
TEST_F(Deletion, HostileTreesLoseNothingOutsideAndFailuresStayListed)
{
    TempTree outside;
    Canary canary(outside.path("canary"));
    const std::string scan = dir.folder("scan");
    // 100,000 nested folders where a memory file system may be mounted; a disk makes a
    // chain that deep far too slow to build and take down for a test.
    const auto memory = ScopedMount::tmpfs(scan, "size=256m,nr_inodes=200000");
    dir.file("scan/links/to-folder-target", "x");
    dir.link("scan/links/to-canary", canary.path());
    dir.file("scan/swap/inner/notes", "scan copy");
    dir.file("scan/mount/before", "x");
    dir.folder("scan/mount/at");
    mkfifo(dir.path("scan/fifo").c_str(), 0600);
    dir.file("scan/locked/file", "x");
    // The chain is 100,000 folders deep on the memory volume and 2,000 deep on disk, and it ends
    // in a 9,000-byte file.
    ASSERT_TRUE(makeChain(dir.folder("scan/deep"), memory ? 100000 : 2000, "d", "bottom", std::string(9000, 'b')));
    tree = harness.scan(scan);
    // The bottom file's 9,000 bytes must be summed up through every level of the chain.
    EXPECT_EQ(at("deep").size(), 9000u) << "a deep tree is sized in full";

    for (const char *name : {"links", "fifo", "deep", "swap/inner/notes", "mount"})
        at(name).setState(1);
    at("swap").setState(2);
    at("swap/inner").setState(2);
    // After the scan: a parent swapped for a link to the canary, a mount inside an item,
    // an immutable file.
    fs::rename(scan + "/swap/inner", scan + "/swap/old-inner");
    dir.link("scan/swap/inner", canary.path() + "/inner");
    // Null when the bind mount is refused; mountable below records which case applies.
    auto mounted = ScopedMount::bind(canary.path(), scan + "/mount/at");
    const bool locked = setImmutable(scan + "/locked/file", true);
    // The locked file is ticked only when the immutable flag could be set, so the failure count
    // below stays exact.
    if (locked)
        at("locked").setState(1);
    const bool mountable = mounted != nullptr;

    const bool done = harness.deleteTicked(tree);
    // The flag is cleared and the mount undone before any assertion, so a failing assertion cannot
    // leave an immutable file or a bind mount in the temporary tree.
    if (locked)
        setImmutable(scan + "/locked/file", false);
    mounted.reset();
    ASSERT_TRUE(done);
    EXPECT_TRUE(canary.unchanged());
    EXPECT_FALSE(exists("scan/links"));
    EXPECT_FALSE(exists("scan/fifo"));
    EXPECT_FALSE(exists("scan/deep"));
    EXPECT_TRUE(exists("scan/swap/old-inner/notes"));
    // One failure for the swapped notes, plus one for the mount and one for the locked file when
    // each could be set up.
    EXPECT_EQ(harness.delegate.failures, std::vector<int>{1 + int(mountable) + int(locked)});
    EXPECT_EQ(at("swap/inner/notes").state(), 1) << "a refused entry stays listed and ticked";
    if (mountable) {
        EXPECT_EQ(at("mount").state(), 1);
    }
    if (locked) {
        EXPECT_EQ(at("locked").state(), 1);
        EXPECT_TRUE(exists("scan/locked/file"));
    }
    if (!mountable || !locked)
        GTEST_SKIP() << "mounts or the immutable flag are refused here; the other cases passed";
}

// On ext4 a freed inode number goes at once to the next new item. A file of the same size, or a
// folder of new work, that got the ticked entry's inode is not who the scan saw: it stays and is
// reported, with a birth time on the volume and, where inodes are too small for one, by the
// folder's generation and the file's status-change time.
TEST_F(Deletion, ANewItemThatGotTheFreedInodeIsKeptAndReported)
{
    struct Volume {
        const char *what;
        QStringList options;
    };
    // The second volume uses "-I 128", which gives 128-byte inodes with no room for a birth time.
    const Volume volumes[] = {{"ext4", {}}, {"ext4 without birth times", {"-I", "128"}}};
    int round = 0;
    for (const Volume &v : volumes) {
        const std::string name = "volume" + std::to_string(round++);
        TempMount volume = TempMount::ext4(dir.path(name + ".img"), dir.folder(name), 16, v.options);
        if (!volume.mounted())
            GTEST_SKIP() << volume.refusal();
        const std::string scan = dir.folder(name + "/scan");
        const std::string big = dir.sizedFile(name + "/scan/disk.img", 300000);
        const std::string project = dir.file(name + "/scan/proj/notes", "old work");
        dir.sizedFile(name + "/scan/small", 10);
        tree = harness.scan(scan);
        for (const char *ticked : {"disk.img", "proj", "small"})
            at(ticked).setState(1);
        const ino_t bigInode = at("disk.img").inode();
        const ino_t projectInode = at("proj").inode();

        ASSERT_TRUE(passClockTick(dir.path(name), big)) << v.what;
        // Each item is deleted and recreated at once so that its freed inode number is handed out
        // again. The asserts below confirm this and stop the round if the volume chose another
        // number.
        fs::remove(big);
        dir.file(name + "/scan/disk.img", std::string(300000, 'n'));
        fs::remove_all(scan + "/proj");
        dir.file(name + "/scan/proj/draft", "new work");
        struct stat now {};
        ASSERT_EQ(lstat(big.c_str(), &now), 0);
        ASSERT_EQ(now.st_ino, bigInode) << "the volume gave the freed inode to the new file: " << v.what;
        ASSERT_EQ(lstat((scan + "/proj").c_str(), &now), 0);
        ASSERT_EQ(now.st_ino, projectInode) << "and to the new folder: " << v.what;
        Canary newWork(scan + "/proj/canary");
        // Cleared so that only this round's notice is compared.
        harness.delegate.failureDetails.clear();
        ASSERT_TRUE(harness.deleteTicked(tree)) << v.what;

        EXPECT_TRUE(newWork.unchanged()) << v.what;
        EXPECT_TRUE(fs::exists(scan + "/proj/draft")) << v.what;
        std::ifstream kept(big, std::ios::binary);
        // Reading back 300,000 'n' bytes shows the new file was not touched.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(300000, 'n')) << v.what;
        EXPECT_FALSE(fs::exists(scan + "/small")) << "the unchanged one goes: " << v.what;
        // Both replaced items are named in one notice, one line each.
        EXPECT_EQ(harness.delegate.failureDetails,
                  QStringList{QString::fromStdString(big + ": changed since the scan\n" + scan
                                                     + "/proj: changed since the scan")})
            << v.what;
        EXPECT_EQ(at("disk.img").state(), 1) << v.what;
        EXPECT_EQ(at("proj").state(), 1) << v.what;
    }
}

// A ticked entry is removed only while it is who the scan saw: whatever took its name since
// stays, listed and ticked, and the notice names it and says why.
TEST_F(Deletion, AnEntryReplacedSinceTheScanIsKeptListedAndReported)
{
    struct Case {
        const char *what;
        bool folder; // the ticked entry is a folder
        std::function<void(const std::string &big, const std::string &canary)> replace;
    };
    const Case cases[] = {
        {"file replaced by a folder of documents", false,
         [](const std::string &big, const std::string &canary) {
             fs::remove(big);
             fs::copy(canary, big, fs::copy_options::recursive);
         }},
        {"file replaced by a new file of the same name and size", false,
         [](const std::string &big, const std::string &) {
             fs::copy_file(big, big + ".new"); // made before the old one goes: another inode
             fs::rename(big + ".new", big);
         }},
        {"file replaced by a link", false,
         [](const std::string &big, const std::string &canary) {
             fs::remove(big);
             fs::create_symlink(canary, big);
         }},
        {"folder replaced by another folder", true,
         [](const std::string &big, const std::string &canary) {
             fs::rename(big, big + "-old");
             fs::copy(canary, big, fs::copy_options::recursive);
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        TempTree outside;
        outside.file("canary/letter.odt", "dear");
        Canary canary(outside.path("canary"));
        const std::string folder = "round" + std::to_string(round++);
        // In folder cases, big is a folder holding a 300,000-byte inner file; otherwise big is
        // that file.
        dir.sizedFile(folder + (c.folder ? "/big/inner" : "/big"), 300000);
        dir.sizedFile(folder + "/small", 10);
        tree = harness.scan(dir.path(folder));
        at("big").setState(1);
        at("small").setState(1);
        harness.delegate.failureDetails.clear();
        const std::string big = dir.path(folder + "/big");
        // The replacement happens after the scan, so the tree still holds the scanned identity of
        // big.
        c.replace(big, outside.path("canary"));
        ASSERT_TRUE(harness.deleteTicked(tree)) << c.what;

        // Something still stands at big's path in every case, even a link whose target is not
        // checked.
        EXPECT_TRUE(fs::exists(fs::symlink_status(big))) << c.what;
        EXPECT_FALSE(exists(folder + "/small")) << "the unchanged one goes: " << c.what;
        // Only the folder-shaped replacements hold the copied letter.
        if (fs::is_directory(fs::symlink_status(big))) {
            EXPECT_TRUE(fs::exists(big + "/letter.odt")) << c.what;
        }
        EXPECT_EQ(at("big").state(), 1) << "still listed and ticked: " << c.what;
        EXPECT_EQ(harness.delegate.failureDetails,
                  QStringList{QString::fromStdString(big) + ": changed since the scan"})
            << c.what;
        EXPECT_TRUE(canary.unchanged()) << c.what;
    }
}

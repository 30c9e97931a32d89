/*
 * Exercises ItemRemover::remove against a RemovalRoot recorded from a scanned folder, in trees
 * built to lead it outside that root. Each call returns a PathError that is empty on success and
 * otherwise carries an errno and the path where the failure was met. The cases cover links placed
 * before or after the root was recorded, paths that are not plain items below the root, missing
 * rights, and identities that no longer match. They also cover mount points inside an item, very
 * deep and very long paths, and folder modes the remover changed and must restore. A canary folder
 * beside scan must stay unchanged throughout.
 */
#include "platform/ItemRemover.h"

#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ItemIdentity;
using platform::ItemRemover;
using platform::PathError;
using platform::RemovalRoot;

namespace {

// Uses lstat, so a dangling or swapped-in link still counts as existing; only a missing entry
// gives false.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Records the root now, as a scan would, and fails the current test if it cannot be opened. The
// empty RemovalRoot returned in that case lets the test run on to its other expectations.
RemovalRoot record(const std::string &path)
{
    auto root = RemovalRoot::open(path);
    EXPECT_TRUE(root) << path;
    return root.value_or(RemovalRoot{});
}

// Runs `task` in a child as a user whom missing rights stop: ourselves, or nobody when we are
// root (the tree below `folder` is given to nobody first).
int withoutOverride(const std::string &folder, const std::function<int()> &task)
{
    // Without root, missing rights already stop this user, so task just runs in a child.
    if (geteuid() != 0)
        return inChild(task);
    // As root, the folder and everything below it are handed to the other user first. lchown
    // changes links themselves, not their targets, so nothing outside the folder is touched.
    lchown(folder.c_str(), 65534, 65534);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        lchown(entry.path().c_str(), 65534, 65534);
    return asNobody(task);
}

// A scanned folder "scan" and a canary beside it that no removal may change.
class HostileRemoval : public ::testing::Test {
protected:
    TempTree tree;
    // The canary lives beside scan, not in it. Tests link to it from inside scan and check at the
    // end that nothing in it changed.
    Canary canary{tree.path("canary")};
    std::string scan = tree.folder("scan");
    // One remover serves all cases of a test. Tests that need makeOwnFoldersDeletable either set
    // it on this remover or build their own.
    ItemRemover remover;
};

} // namespace

TEST_F(HostileRemoval, RemovesWhatIsBelowTheRootAndNeverWhatLinksPointAt)
{
    // item holds a deep file, a file with a non-text name and two links out to the canary;
    // link-item is itself a link to the canary folder.
    mkfifo(tree.path("scan/fifo").c_str(), 0600);
    tree.file("scan/item/a/b/c/deep", "x");
    tree.file("scan/item/\xff\xfe", "odd name");
    tree.link("scan/item/a/to-outside", canary.path());
    tree.link("scan/item/to-file", canary.path() + "/precious.txt");
    tree.link("scan/link-item", canary.path());
    tree.file("scan/file", "f");
    const RemovalRoot root = record(scan);

    struct Case {
        std::string item;
        int result;
        bool gone;
    };
    // A missing item counts as removed, even when its parent is missing too. Items must be
    // absolute plain paths below the root. The root itself, a trailing slash, . or .. segments, a
    // path outside scan and a relative path are refused with EINVAL, while a doubled slash is
    // accepted.
    const Case cases[] = {
        {scan + "/item", 0, true},
        {scan + "/link-item", 0, true},
        {scan + "/fifo", 0, true},
        {scan + "//file", 0, true},
        {scan + "/missing/below", 0, true}, // gone already
        {scan + "/missing", 0, true},
        {scan, EINVAL, false}, // the root itself is no item
        {scan + "/", EINVAL, false},
        {scan + "/./file", EINVAL, false},
        {scan + "/item/../file", EINVAL, false},
        {canary.path() + "/precious.txt", EINVAL, false},
        {"relative/path", EINVAL, false},
    };
    for (const Case &c : cases) {
        // On success the expected PathError is {0, ""}; a refused item is named in the error
        // exactly as it was given.
        EXPECT_EQ(remover.remove(root, c.item), (PathError{c.result, c.result ? c.item : ""})) << c.item;
        if (c.gone) {
            EXPECT_FALSE(exists(c.item)) << c.item;
        }
    }
    // scan survives although link-item pointed out and item held links, and the canary shows that
    // removing a link removed only the link.
    EXPECT_TRUE(exists(scan));
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(HostileRemoval, ALinkSwappedInBetweenScanAndRemovalRemovesNothing)
{
    // The canary has the same entries the scan saw, so a followed link would hit them.
    tree.file("scan/precious.txt", "scan copy");
    tree.file("scan/inner/notes", "scan copy");
    // The root is recorded here, so each swap below happens after recording, as if between scan
    // and removal.
    const RemovalRoot root = record(scan);

    struct Case {
        const char *what;
        std::function<void()> swap;
        std::string item;
        int result;
    };
    // Each swap replaces scan after it was recorded, once with a link to the canary and once with
    // a new folder holding another precious.txt. remove must see that the root is no longer the
    // one recorded, report ESTALE naming the root and leave the file in place.
    const Case cases[] = {
        {"root swapped for a link",
         [&] {
             std::filesystem::rename(scan, tree.path("moved"));
             tree.link("scan", canary.path());
         },
         scan + "/precious.txt", ESTALE},
        {"root swapped for another folder",
         [&] {
             std::filesystem::remove(scan);
             tree.file("scan/precious.txt", "another");
         },
         scan + "/precious.txt", ESTALE},
    };
    for (const Case &c : cases) {
        c.swap();
        EXPECT_EQ(remover.remove(root, c.item), (PathError{c.result, scan})) << c.what;
        EXPECT_TRUE(exists(c.item)) << c.what;
    }
    EXPECT_TRUE(canary.unchanged());

    // A parent below the root swapped for a link.
    std::filesystem::remove_all(scan);
    tree.file("scan/inner/notes", "scan copy");
    // A new root is recorded first; then scan/inner is moved aside and replaced by a link to the
    // canary's inner folder, so the parent of notes is a link below a valid root.
    const RemovalRoot fresh = record(scan);
    std::filesystem::rename(scan + "/inner", scan + "/old-inner");
    tree.link("scan/inner", canary.path() + "/inner");
    const PathError result = remover.remove(fresh, scan + "/inner/notes");
    // The failure is ELOOP or ENOTDIR, depending on how the link is met, and it names the item.
    EXPECT_TRUE(result.error == ELOOP || result.error == ENOTDIR) << result.error;
    EXPECT_EQ(result.path, scan + "/inner/notes");
    EXPECT_TRUE(canary.unchanged());
    struct stat st {};
    // lookBelow, following the same path below the same root, meets the same error, so remove
    // reports what a lookup would.
    EXPECT_EQ(platform::lookBelow(fresh, scan + "/inner/notes", st), result);
}

TEST_F(HostileRemoval, AFailureIsNamedWhereItWasMet)
{
    // The tree root gets mode 0755 so the other user can reach scan when the test runs as root.
    chmod(tree.root().c_str(), 0755);
    tree.file("scan/shut/kept", "x");
    tree.file("scan/unread/inner/x", "y");
    tree.file("scan/closed/file", "z");
    struct Case {
        const char *what;
        std::string item;
        PathError result;
    };
    // shut and closed lose write rights (0500), and unread/inner loses all rights. The expected
    // paths show that the error names the deepest entry met, not the item asked for.
    const Case cases[] = {
        {"an entry of a folder without write rights", scan + "/shut", {EACCES, scan + "/shut/kept"}},
        {"a folder that may not be read", scan + "/unread", {EACCES, scan + "/unread/inner"}},
        {"the item itself", scan + "/closed/file", {EACCES, scan + "/closed/file"}},
    };
    for (const char *folder : {"shut", "closed"})
        chmod((scan + "/" + folder).c_str(), 0500);
    chmod((scan + "/unread/inner").c_str(), 0000);
    const RemovalRoot root = record(scan);
    for (const Case &c : cases) {
        // Each case runs as a user whom the modes bind. The child returns 1 for another errno and
        // 2 for another path, so the message below can say which one differed.
        const int code = withoutOverride(scan, [&] {
            const PathError error = remover.remove(root, c.item);
            return error.error != c.result.error ? 1 : error.path != c.result.path ? 2 : 0;
        });
        EXPECT_EQ(code, 0) << c.what << (code == 1 ? ": another errno" : ": another path");
        EXPECT_TRUE(exists(c.item)) << c.what;
    }
    // Modes are restored so the tree is readable and writable again after the test.
    for (const char *folder : {"shut", "closed", "unread/inner"})
        chmod((scan + "/" + folder).c_str(), 0755);
}

TEST_F(HostileRemoval, AnItemThatChangedSinceTheScanIsKept)
{
    const std::string file = tree.file("scan/copy", "same");
    struct stat seen {};
    ASSERT_EQ(lstat(file.c_str(), &seen), 0);
    const RemovalRoot root = record(scan);
    // The identity holds device, inode and size as lstat saw them before the change; "same" is 4
    // bytes.
    const ItemIdentity identity{seen.st_dev, seen.st_ino, uint64_t(seen.st_size)};

    tree.file("scan/copy", "grown since");
    // "grown since" makes the file 11 bytes instead of the recorded 4, so remove keeps it and
    // reports ESTALE.
    EXPECT_EQ(remover.remove(root, file, identity), (PathError{ESTALE, file})) << "size changed";
    std::filesystem::remove(file);
    tree.file("scan/copy", "same");
    struct stat now {};
    lstat(file.c_str(), &now);
    // The recreated file is 4 bytes again. An identity built from its current device and inode
    // with size 4 matches it, so it is removed.
    EXPECT_FALSE(remover.remove(root, file, ItemIdentity{now.st_dev, now.st_ino, 4})) << "the one seen now";
    EXPECT_FALSE(exists(file));
}

// A file is who was seen while its size and times are; a folder while its birth time or
// generation is, whatever it holds now (a live cache folder is still cleaned).
TEST_F(HostileRemoval, AFileRewrittenInPlaceOrAFolderOfAnotherBirthIsKeptAndAFolderThatGrewIsNot)
{
    struct Case {
        const char *what;
        bool folder;
        std::function<void(const std::string &item, ItemIdentity &seen)> change;
        bool kept;
    };
    const Case cases[] = {
        {"file rewritten in place, same size", false,
         [](const std::string &item, ItemIdentity &) {
             // Overwrites the first four bytes with four others, so the size stays 4 and only the
             // content and times change.
             std::fstream(item, std::ios::in | std::ios::out | std::ios::binary) << "SAME";
         },
         true},
        {"folder given new content", true,
         [](const std::string &item, ItemIdentity &) { std::ofstream(item + "/new") << "n"; }, false},
        {"folder born at another time", true, [](const std::string &, ItemIdentity &seen) { *seen.born += 1; }, true},
        {"folder of another generation", true,
         [](const std::string &, ItemIdentity &seen) {
             // With the birth time cleared, only the changed generation can tell this folder
             // apart.
             seen.born.reset();
             *seen.generation += 1;
         },
         true},
        {"folder of its own generation, no birth time seen", true,
         [](const std::string &, ItemIdentity &seen) { seen.born.reset(); }, false},
    };
    for (const Case &c : cases) {
        // Each case builds a fresh scan/item, takes its identity from a LinuxCatalog stat and, for
        // folders, adds the generation read through the opened folder.
        const std::string item = c.folder ? tree.folder("scan/item") : tree.file("scan/item", "same");
        if (c.folder)
            tree.file("scan/item/old", "o");
        platform::Catalog::Entry entry;
        ASSERT_TRUE(platform::LinuxCatalog().stat(item, entry)) << c.what;
        ItemIdentity seen = ItemIdentity::of(entry);
        if (c.folder) {
            const auto folder = platform::LinuxCatalog().open(item);
            seen.generation = folder ? folder->generation() : std::nullopt;
        }
        // Without a birth time, or for a folder without a generation, births cannot be told apart,
        // so the item is cleared and the test skips.
        if ((c.folder && !seen.generation) || !seen.born) {
            std::filesystem::remove_all(item);
            GTEST_SKIP() << "this file system keeps no birth time or generation; the earlier cases passed";
        }
        ASSERT_TRUE(passClockTick(tree.root(), item)) << c.what;
        c.change(item, seen);
        const PathError result = remover.remove(record(scan), item, seen);
        // A kept item gives ESTALE naming it; a removed one gives an empty PathError.
        EXPECT_EQ(result, c.kept ? PathError({ESTALE, item}) : PathError()) << c.what;
        EXPECT_EQ(exists(item), c.kept) << c.what;
        std::filesystem::remove_all(item);
    }
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(HostileRemoval, NeverEntersAnotherMountInsideAnItem)
{
    struct Case {
        const char *what;
        std::function<std::unique_ptr<ScopedMount>(const std::string &)> mount;
    };
    const Case cases[] = {
        {"bind mount of the same file system",
         [&](const std::string &at) { return ScopedMount::bind(canary.path(), at); }},
        {"tmpfs",
         [&](const std::string &at) {
             auto mounted = ScopedMount::tmpfs(at);
             if (mounted)
                 std::ofstream(at + "/on-tmpfs") << "t";
             return mounted;
         }},
    };
    for (const Case &c : cases) {
        tree.file("scan/item/before", "x");
        // The mount point is nested two folders inside the item, beside a plain file, before.
        const std::string at = tree.folder("scan/item/sub/mounted");
        auto mounted = c.mount(at);
        if (!mounted)
            GTEST_SKIP() << "mounting refused here (" << std::strerror(errno) << "): needs root";
        // The marker is a file that is visible only through the mount: the canary's precious.txt
        // through the bind mount, or the file written onto the tmpfs.
        const std::string marker = at + (std::string(c.what) == "tmpfs" ? "/on-tmpfs" : "/precious.txt");
        const bool markerThere = exists(marker);
        // Removal stops at the mount point with EXDEV naming it. It leaves the mount point and
        // what is mounted there, yet still removes the rest of the item.
        EXPECT_EQ(remover.remove(record(scan), scan + "/item"), (PathError{EXDEV, at})) << c.what;
        EXPECT_TRUE(exists(at)) << c.what;
        EXPECT_EQ(exists(marker), markerThere) << c.what;
        EXPECT_FALSE(exists(scan + "/item/before")) << "the rest of the item goes: " << c.what;
        mounted.reset();
        // Once unmounted, the empty folders that remain go and remove succeeds.
        EXPECT_FALSE(remover.remove(record(scan), scan + "/item")) << c.what;
    }
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(HostileRemoval, RemovesAHundredThousandNestedFoldersUnderASmallDescriptorLimit)
{
    // On a memory file system where we may mount one: a disk under load makes a chain this
    // deep slow for any remover, which is not what is measured here.
    const auto memory = ScopedMount::tmpfs(scan, "size=256m,nr_inodes=200000");
    if (!memory)
        GTEST_SKIP() << "no memory file system may be mounted here; a disk makes 100,000 nested folders far too slow";
    // The 100,000 chain folders are made on the tmpfs mounted over scan, and the root is recorded
    // after that.
    ASSERT_TRUE(makeChain(tree.folder("scan/chain"), 100000));
    const RemovalRoot root = record(scan);
    const auto start = std::chrono::steady_clock::now();
    const int code = inChild([&] {
        // 256 descriptors, far fewer than the chain's depth, inside the child only.
        const rlimit limit{256, 256};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 200;
        // The errno of the result becomes the child's exit code, so 0 means the chain was removed.
        return remover.remove(root, scan + "/chain").error;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(exists(scan + "/chain"));
    // A few seconds on an idle machine; the bound only catches work that grows faster than the depth.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(HostileRemoval, PathsLongerThanThePathLimitAreRemovedAndReportedSo)
{
    // Each step adds 201 characters (a slash plus 200 n), so 25 steps add 5,025 and the path
    // passes the 4096 checked below.
    const std::string name(200, 'n');
    ASSERT_TRUE(makeChain(tree.folder("scan/long"), 25, name, "file"));
    std::string deepRoot = scan + "/long";
    for (int i = 0; i < 25; ++i)
        deepRoot += "/" + name;
    ASSERT_GT(deepRoot.size(), 4096u);
    // The root itself beyond the limit too.
    const RemovalRoot root = record(deepRoot);
    EXPECT_FALSE(remover.remove(root, deepRoot + "/file"));
    struct stat st {};
    // After removal, lookBelow under that same long root reports ENOENT at the full path.
    EXPECT_EQ(platform::lookBelow(root, deepRoot + "/file", st), (PathError{ENOENT, deepRoot + "/file"}));
    // Removing long from scan clears all 25 levels.
    EXPECT_FALSE(remover.remove(record(scan), scan + "/long"));
    EXPECT_FALSE(exists(scan + "/long"));
}

TEST_F(HostileRemoval, AnImmutableFileFailsTheItemAndChangedModesComeBack)
{
    const std::string locked = tree.file("scan/item/shut/locked", "x");
    tree.file("scan/item/other", "y");
    if (!setImmutable(locked, true))
        GTEST_SKIP() << "the immutable flag is refused here (needs root and a file system that has it)";
    // shut is also made 0500, so the remover must change its mode to try to empty it.
    chmod(tree.path("scan/item/shut").c_str(), 0500);
    int fixFailures = 0;
    // Counts each PathError handed to the callback; none is expected here.
    remover.makeOwnFoldersDeletable([&](const PathError &) { ++fixFailures; });
    const PathError result = remover.remove(record(scan), scan + "/item");
    // The flag is cleared right after removal, so the tree can be cleaned up whatever the result.
    setImmutable(locked, false);
    EXPECT_EQ(result, (PathError{EPERM, locked})) << "the entry that stayed, not the item";
    EXPECT_TRUE(exists(locked));
    EXPECT_FALSE(exists(scan + "/item/other"));
    struct stat st {};
    ASSERT_EQ(lstat(tree.path("scan/item/shut").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0500u) << "the mode changed to empty it is put back";
    EXPECT_EQ(fixFailures, 0);
}

TEST_F(HostileRemoval, GivesOwnFoldersTheirOwnerRightsBackOnly)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the fixture to another user";
    chmod(tree.root().c_str(), 0755);
    tree.file("scan/mine/locked/inner/file", "x");
    tree.file("scan/mine/unreadable/file", "y");
    tree.file("scan/theirs/file", "z");
    const std::string rootFolder = tree.file("scan/theirs/root-folder/inside", "w");
    // scan and everything below it go to the other user, so asNobody runs as their owner.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(scan))
        lchown(entry.path().c_str(), 65534, 65534);
    lchown(scan.c_str(), 65534, 65534);
    chmod(tree.path("scan/mine/locked/inner").c_str(), 0555);
    chmod(tree.path("scan/mine/locked").c_str(), 0500);
    chmod(tree.path("scan/mine/unreadable").c_str(), 0000);
    const std::string theirsFolder = tree.path("scan/theirs/root-folder");
    // root-folder and its inside file go back to root, and root-folder becomes 0555, so the other
    // user may neither empty it nor change its mode.
    lchown(theirsFolder.c_str(), 0, 0);
    lchown(rootFolder.c_str(), 0, 0);
    chmod(theirsFolder.c_str(), 0555);

    const RemovalRoot root = record(scan);
    // The child returns 100 plus errno when mine fails, 2 when theirs fails other than with EACCES
    // at the inside file, and 3 when the callback reported a failure.
    const int code = asNobody([&] {
        int failures = 0;
        ItemRemover own;
        own.makeOwnFoldersDeletable([&](const PathError &) { ++failures; });
        if (const PathError error = own.remove(root, scan + "/mine"))
            return 100 + error.error;
        if (own.remove(root, scan + "/theirs") != PathError{EACCES, rootFolder})
            return 2;
        return failures == 0 ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(exists(scan + "/mine"));
    EXPECT_TRUE(exists(rootFolder));
    EXPECT_FALSE(exists(scan + "/theirs/file")) << "what could be removed is removed";
    struct stat st {};
    ASSERT_EQ(lstat(theirsFolder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0555u) << "a folder of someone else is never changed";
    chmod(theirsFolder.c_str(), 0755);
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(HostileRemoval, TheParentOfARootIsFoundFromTheRootItself)
{
    const std::string files = tree.folder("scan/Trash/files");
    const auto root = RemovalRoot::open(files);
    ASSERT_TRUE(root);
    // parent() starts from the opened root, not from its path, so once files is renamed it fails
    // even though scan/Trash still exists.
    const auto trash = root->parent();
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->path, scan + "/Trash");
    // The parent equals a root recorded directly from scan/Trash.
    EXPECT_EQ(*trash, record(scan + "/Trash"));
    std::filesystem::rename(files, scan + "/moved");
    EXPECT_FALSE(root->parent()) << "the root is gone, so is the way to its parent";
}

/*
 * Drives FolderWalk over real temporary trees and over a FakeCatalog, calling next until it
 * returns false and reading entry, depth, path and the error state at each step. The tests pin the
 * order of visits, that links are listed but never entered, and that a skipped folder is listed
 * without its contents. They also show that a folder moved mid-walk ends the walk with ESTALE.
 * With visitFoldersAfter, each folder comes back once with leaving set. Two tests run in a child
 * under a low descriptor limit, where a chain far deeper than that limit is still walked to its
 * end.
 */
#include "platform/FolderWalk.h"

#include "support/FakeCatalog.h"
#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using platform::FolderWalk;

namespace {

// Every path the walk gives, below the root, as "<depth> <relative path>".
std::vector<std::string> walkAll(platform::Catalog &catalog, const std::string &root,
                                 const std::function<void(FolderWalk &)> &each)
{
    std::vector<std::string> seen;
    FolderWalk walk(catalog.open(root), root, 2);
    while (walk.next()) {
        // Depth 1 is a direct child of root, and the substring drops root and its slash, so a file
        // at root/a/b reads "2 a/b". The callback runs after the entry is recorded, so a folder
        // skipped there is still listed.
        seen.push_back(std::to_string(walk.depth()) + " " + walk.path().substr(root.size() + 1));
        if (each)
            each(walk);
    }
    return seen;
}

} // namespace

TEST(FolderWalk, FoldersComeBeforeWhatTheyHoldAndLinksAreNeverFollowed)
{
    TempTree tree;
    TempTree outside;
    outside.file("secret", "s");
    tree.file("a/one", "1");
    tree.file("a/b/two", "2");
    tree.file("a/b/c/three", "3");
    tree.file("a/skipped/hidden", "h");
    tree.link("a/out", outside.root());
    tree.file("z", "z");
    // Sorted entries make the expected order fixed: a before z, b before one, c before two.
    FakeCatalog sorted(true);
    const auto seen = walkAll(sorted, tree.root(), [](FolderWalk &walk) {
        if (walk.entry().name == "skipped")
            walk.skip();
    });
    // a/out is listed but the outside secret never appears, and a/skipped appears without
    // a/skipped/hidden.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 a", "2 a/b", "3 a/b/c", "4 a/b/c/three", "3 a/b/two", "2 a/one",
                                              "2 a/out", "2 a/skipped", "1 z"}));
}

TEST(FolderWalk, AHundredThousandNestedFoldersWithinASmallDescriptorLimit)
{
    TempTree tree;
    // The tree root is covered by a tmpfs for this test; if mounting is refused, the test skips.
    const auto memory = ScopedMount::tmpfs(tree.root(), "size=256m,nr_inodes=200000");
    if (!memory)
        GTEST_SKIP() << "no memory file system may be mounted here; a disk makes 100,000 nested folders far too slow";
    const std::string top = tree.folder("top");
    ASSERT_TRUE(makeChain(top, 100000, "d", "leaf"));
    tree.file("top/d/d/sibling", "s"); // after the chain's way back up, from a folder closed long ago
    // The lowered descriptor limit is set inside the child, so it does not reach the test process.
    // The child's return value comes back as code, where 200 means the limit could not be set.
    const int code = inChild([&] {
        const rlimit limit{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 200;
        FakeCatalog sorted(true); // the chain before its sibling
        FolderWalk walk(sorted.open(top), top, 64);
        size_t folders = 0, deepest = 0;
        bool leaf = false, sibling = false;
        while (walk.next()) {
            folders += walk.entry().isDirectory();
            deepest = std::max(deepest, walk.depth());
            // The leaf is recognised by its path length: each of the 100,000 "/d" steps adds 2
            // characters and "/leaf" adds 5, so the path is top plus 200,005 characters.
            leaf = leaf || (walk.entry().name == "leaf" && walk.path().size() == top.size() + 2 * 100000 + 5);
            sibling = sibling || (walk.entry().name == "sibling" && walk.path() == top + "/d/d/sibling");
        }
        std::fprintf(stderr, "folders %zu deepest %zu leaf %d sibling %d error %d\n", folders, deepest, leaf, sibling,
                     walk.error().error);
        // Success means 100,000 folders, a deepest depth of 100,001 (the leaf under the last d),
        // both files seen and no error.
        return folders == 100000 && deepest == 100001 && leaf && sibling && !walk.error() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST(FolderWalk, AFolderMovedAwayWhileClosedIsNotFoundAgainAndTheWalkSaysSo)
{
    TempTree tree;
    const std::string top = tree.folder("top");
    // Forty nested a-chain folders, with z-after inside the second one. Sorted order puts the
    // chain first, so the file can only be reached once the walk climbs back up.
    ASSERT_TRUE(makeChain(top, 40, "a-chain"));
    tree.file("top/a-chain/a-chain/z-after", "z");
    const std::string elsewhere = tree.folder("elsewhere");
    FakeCatalog sorted(true); // the chain before its sibling
    std::vector<std::string> seen;
    FolderWalk walk(sorted.open(top), top, 4);
    bool moved = false;
    while (walk.next()) {
        seen.push_back(walk.path());
        if (walk.depth() == 30 && !moved) {
            // The third folder of the chain goes elsewhere: ".." of it is no longer the
            // second, which the walk closed long ago.
            std::filesystem::rename(top + "/a-chain/a-chain/a-chain", elsewhere + "/a-chain");
            moved = true;
        }
    }
    // The error names the second folder, the one the walk could not get back into, and the walk
    // ends there.
    EXPECT_EQ(walk.error(), (platform::PathError{ESTALE, top + "/a-chain/a-chain"}));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), top + "/a-chain/a-chain/z-after"), 0)
        << "nothing is reached through a folder that is not the one entered";
}

TEST(FolderWalk, AFolderThatCannotBeOpenedIsReportedAndTheWalkGoesOn)
{
    FakeCatalog catalog;
    catalog.file("/mem/a/f", 1);
    // /mem/b is still listed as an entry; only opening it fails.
    catalog.locked("/mem/b");
    catalog.file("/mem/c", 1);
    FolderWalk walk(catalog.open("/mem"), "/mem");
    std::vector<std::string> seen;
    while (walk.next())
        seen.push_back(walk.path());
    EXPECT_EQ(seen, (std::vector<std::string>{"/mem/a", "/mem/a/f", "/mem/b", "/mem/c"}));
    // The failure stays in error() after next has returned false, while /mem/c was still reached
    // after it.
    EXPECT_EQ(walk.error(), (platform::PathError{EACCES, "/mem/b"}));
}

TEST(FolderWalk, FoldersVisitedAfterComeBackOnceWhatTheyHoldIsDoneEnteredOrNot)
{
    FakeCatalog catalog;
    catalog.file("/mem/a/b/deep", 1);
    catalog.file("/mem/a/one", 1);
    catalog.folder("/mem/a/skipped");
    catalog.locked("/mem/a/shut");
    catalog.file("/mem/z", 1);
    FolderWalk walk(catalog.open("/mem"), "/mem");
    // After a folder's contents, the folder is returned again with leaving() true, and
    // enterError() tells how entering it went.
    walk.visitFoldersAfter();
    std::vector<std::string> seen;
    while (walk.next()) {
        seen.push_back(std::to_string(walk.depth()) + " " + walk.path()
                       + (walk.leaving() ? " after " + std::to_string(walk.enterError()) : ""));
        if (walk.entry().name == "skipped")
            walk.skip();
    }
    // enterError is 0 for a folder that was entered, ECANCELED for one that was skipped and EACCES
    // for one that could not be opened. Each after-visit follows its folder's contents, and
    // /mem/a's after-visit follows all of them.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1 /mem/a", "2 /mem/a/b", "3 /mem/a/b/deep", "2 /mem/a/b after 0", "2 /mem/a/one",
                        "2 /mem/a/skipped", "2 /mem/a/skipped after " + std::to_string(ECANCELED), "2 /mem/a/shut",
                        "2 /mem/a/shut after " + std::to_string(EACCES), "1 /mem/a after 0", "1 /mem/z"}));
    // Neither a skip nor a refused folder marks the walk as broken.
    EXPECT_FALSE(walk.broken());
}

TEST(FolderWalk, AWalkThatRemovesWhatItVisitsEmptiesADeepTreeFromClosedFolders)
{
    TempTree tree;
    const std::string top = tree.folder("top");
    // A 200-deep chain ending in leaf, plus a 3-deep chain of e folders ending in other inside
    // top/d/d, so removal must come back up through two branches.
    ASSERT_TRUE(makeChain(top, 200, "d", "leaf"));
    ASSERT_TRUE(makeChain(tree.folder("top/d/d"), 3, "e", "other"));
    platform::LinuxCatalog catalog;
    FolderWalk walk(catalog.open(top), top);
    walk.visitFoldersAfter();
    size_t removed = 0;
    while (walk.next()) {
        // The holder is open at every visit, a folder's after the folder was closed.
        if (walk.entry().isDirectory() && !walk.leaving())
            continue;
        // Files go at their first visit. Folders go at their after-visit, once empty, by name
        // through the descriptor of the folder that holds them.
        const int flags = walk.entry().isDirectory() ? AT_REMOVEDIR : 0;
        removed += unlinkat(walk.descriptor(), walk.entry().name.c_str(), flags) == 0;
    }
    EXPECT_FALSE(walk.error()) << walk.error().path;
    // 200 d folders, the leaf, 3 e folders and the other file: every entry is removed exactly
    // once.
    EXPECT_EQ(removed, 200u + 1 + 3 + 1);
    EXPECT_TRUE(std::filesystem::is_empty(top));
}

TEST(FolderWalk, AWalkVisitingAfterEndsWhereTheWayBackUpIsNotTheWayDown)
{
    TempTree tree;
    const std::string top = tree.folder("top");
    // The leaf lies 40 folders down. z-after sits in top and comes after the chain in sorted
    // order.
    ASSERT_TRUE(makeChain(top, 40, "d", "leaf"));
    tree.file("top/z-after", "z");
    const std::string elsewhere = tree.folder("elsewhere");
    FakeCatalog sorted(true);
    FolderWalk walk(sorted.open(top), top);
    walk.visitFoldersAfter();
    std::vector<std::string> seen;
    while (walk.next()) {
        seen.push_back(walk.path());
        // Moving top/d/d away means the after-visits cannot climb back to top the way they came
        // down.
        if (walk.entry().name == "leaf") // far below the folders closed on the way down
            std::filesystem::rename(top + "/d/d", elsewhere + "/d");
    }
    // The walk marks itself broken with ESTALE and stops, so z-after is never visited even though
    // it is still in top.
    EXPECT_TRUE(walk.broken());
    EXPECT_EQ(walk.error().error, ESTALE);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), top + "/z-after"), 0) << "the walk ends there";
}

/*
 * Tests the Linux catalog against a real temporary folder. It reads a folder's entries in batches,
 * refuses to enter a link or open one as a folder unless asked to follow it, tells files and links
 * from folders on open and stat, and joins paths.
 */
#include "platform/Catalog.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using platform::Catalog;

namespace {

// Reads until read returns 0 or less, counting only the batches that returned entries, then sorts
// by name so the tests can index entries in a fixed order.
std::vector<Catalog::Entry> readAll(Catalog::Folder &folder, size_t batchSize, int *batches = nullptr)
{
    std::vector<Catalog::Entry> all;
    int n;
    while ((n = folder.read(all, batchSize)) > 0)
        if (batches)
            ++*batches;
    std::sort(all.begin(), all.end(), [](auto &a, auto &b) { return a.name < b.name; });
    return all;
}

} // namespace

TEST(Catalog, ReadsEntriesInBatchesWithoutFollowingLinks)
{
    TempTree tree;
    tree.file("a.txt", "12345");
    tree.folder("sub");
    tree.link("to-sub", tree.path("sub"));
    for (int i = 0; i < 41; ++i)
        tree.file("many/" + std::to_string(i), "x");

    platform::LinuxCatalog catalog;
    auto folder = catalog.open(tree.root());
    ASSERT_TRUE(folder);
    auto entries = readAll(*folder, 40);
    // Sorted by name, the four entries are a.txt, many, sub and to-sub; many exists because the
    // files were written under it.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_TRUE(entries[0].isRegular());
    EXPECT_TRUE(entries[2].isDirectory());
    EXPECT_TRUE(entries[3].isSymlink());
    EXPECT_EQ(folder->openChild(entries[3]), nullptr) << "a link must not be entered";

    auto many = folder->openChild(entries[1]);
    ASSERT_TRUE(many);
    int batches = 0;
    EXPECT_EQ(readAll(*many, 40, &batches).size(), 41u);
    // 41 entries read 40 at a time take one full batch and one batch of 1.
    EXPECT_EQ(batches, 2);
}

TEST(Catalog, OpenTellsFilesAndLinksFromFolders)
{
    TempTree tree;
    const auto file = tree.file("f", "x");
    const auto link = tree.link("l", tree.folder("d"));
    platform::LinuxCatalog catalog;

    errno = 0;
    EXPECT_EQ(catalog.open(file), nullptr);
    // Opening a plain file fails and sets errno to ENOTDIR.
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(catalog.open(link), nullptr);
    // With the follow flag, a link to a folder opens as that folder.
    EXPECT_NE(catalog.open(link, true), nullptr);
    EXPECT_EQ(catalog.open(tree.path("missing")), nullptr);

    Catalog::Entry entry;
    ASSERT_TRUE(catalog.stat(link, entry));
    EXPECT_TRUE(entry.isSymlink());
    ASSERT_TRUE(catalog.stat(link, entry, true));
    EXPECT_TRUE(entry.isDirectory());
    EXPECT_FALSE(catalog.stat(tree.path("missing"), entry));
}

TEST(Catalog, JoinPathNeverDoublesTheSlash)
{
    EXPECT_EQ(platform::joinPath("/", "usr"), "/usr");
    EXPECT_EQ(platform::joinPath("/home/a", "b"), "/home/a/b");
    EXPECT_EQ(platform::joinPath("/home/a/", "b"), "/home/a/b");
}

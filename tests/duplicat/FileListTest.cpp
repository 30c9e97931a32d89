/*
 * Exercises the file lister: which files and bundles it reports under a tree of hidden entries,
 * bundles, symbolic links and a hard link, and what it returns for a file, a missing path or a
 * stop. `list` runs one listing and turns the results into paths relative to the tree root. The
 * file list is sorted so tests compare plain name lists; bundles keep the lister's order.
 */
#include "support/FakeCatalog.h"
#include "duplicat/getFileList.h"

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

struct Listing {
    bool ok = false;
    std::vector<std::string> files; // relative to the root, sorted
    std::vector<std::string> bundles;
};

Listing list(const TempTree &tree, const std::string &chosen, bool hidden = true)
{
    getFileList lister;
    lister.setM_bSearchHiddenFile(hidden);
    std::vector<FileItemPtr> files;
    Listing out;
    out.ok = lister.getListAtPath(chosen, files, out.bundles, 0);
    // Drops the root and its following slash.
    const size_t cut = tree.root().size() + 1;
    for (auto &f : files)
        out.files.push_back(f->filePathName.substr(cut));
    for (auto &b : out.bundles)
        b = b.substr(cut);
    std::sort(out.files.begin(), out.files.end());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(FileList, FixtureTree)
{
    ServicesScope services;
    SortedCatalogScope sorted;
    TempTree tree;
    TempTree outside;
    outside.file("o.txt", "outside");
    tree.file("c/a.txt", "aaa");
    tree.file("c/.hidden.txt", "h");
    tree.file("c/.hdir/inner.txt", "i");
    tree.file("c/sub/.x", "x");
    tree.file("c/sub/deep/f.txt", "deep");
    tree.file("c/Tool.app/Contents/MacOS/tool", "bin");
    tree.file("c/Tool.app/Contents/Info.plist", "plist");
    tree.file("c/A.app/Contents/B.app/x", "b");
    tree.file("c/X.APP/f", "X");
    tree.file("c/X.apps/f", "Y");
    tree.file("c/empty");
    tree.link("c/sub/linkToA", tree.path("c/a.txt"));
    tree.link("c/sub/linkUp", tree.path("c"));
    tree.link("c/topLinkDir", tree.path("c/sub"));
    tree.link("c/topLinkFile", tree.path("c/a.txt"));
    tree.link("c/topLinkOut", outside.root());
    tree.link("c/zbroken", tree.path("c/nowhere"));
    ASSERT_EQ(::link(tree.path("c/a.txt").c_str(), tree.path("c/z_hard.txt").c_str()), 0);

    const Listing all = list(tree, tree.path("c"));
    ASSERT_TRUE(all.ok);
    // sub is reached twice (as itself and through topLinkDir) but listed once, and so is
    // a.txt (as itself and as its hard link z_hard.txt); links below the top level and the
    // top-level link to a file are not files.
    Names expected = {"c/.hdir/inner.txt", "c/.hidden.txt", "c/X.apps/f", "c/a.txt", "c/sub/.x",
                      "c/sub/deep/f.txt", "c/topLinkOut/o.txt"};
    // The empty file, the broken link, links inside sub, the top-level link to a file and
    // everything inside .app folders are all absent.
    EXPECT_EQ(all.files, expected);
    // Only the outermost bundle is listed, so A.app appears and B.app inside it does not; X.APP
    // matches in any case, but X.apps does not.
    EXPECT_EQ(all.bundles, (Names{"c/A.app", "c/Tool.app", "c/X.APP"}));
    // A broken link is logged with this message, spelled as the lister writes it.
    EXPECT_TRUE(services.log->lines().contains("directory not exsts:" + QString::fromStdString(tree.path("c/zbroken"))));
    EXPECT_TRUE(services.log->debugLines().contains("file:" + QString::fromStdString(tree.path("c/a.txt")) + " filesize:3"));
    // Seven, the same as the number of files listed.
    EXPECT_EQ(services.log->debugLines().size(), 7);

    // With hidden files off, every path with a component starting with a dot is left out, such as
    // .hidden.txt, .hdir/inner.txt and sub/.x.
    const Listing visible = list(tree, tree.path("c"), false);
    EXPECT_EQ(visible.files, (Names{"c/X.apps/f", "c/a.txt", "c/sub/deep/f.txt", "c/topLinkOut/o.txt"}));

    // Starting inside a bundle reports the enclosing bundle and no files.
    const Listing insideBundle = list(tree, tree.path("c/A.app/Contents"));
    EXPECT_TRUE(insideBundle.files.empty());
    EXPECT_EQ(insideBundle.bundles, Names{"c/A.app"});

    // Starting in a hidden folder with hidden files off still succeeds, with nothing listed.
    const Listing insideHidden = list(tree, tree.path("c/.hdir"), false);
    EXPECT_TRUE(insideHidden.ok);
    EXPECT_TRUE(insideHidden.files.empty());

    // Only a folder can be the starting point; a file or a missing path fails.
    EXPECT_FALSE(list(tree, tree.path("c/a.txt")).ok);
    EXPECT_FALSE(list(tree, tree.path("c/missing")).ok);
}

TEST(FileList, PathRules)
{
    // A component counts as hidden only if it starts with a dot; dots elsewhere in a name do not.
    EXPECT_TRUE(getFileList::isHiddenPath("/home/u/.cache/x"));
    EXPECT_TRUE(getFileList::isHiddenPath("/home/u/.x"));
    EXPECT_FALSE(getFileList::isHiddenPath("/home/u/a.b/c."));

    // The outermost component ending in .app, in any case, is the bundle; a bare ".app" name does
    // not count.
    EXPECT_EQ(getFileList::bundlePathOf("/a/B.app/C.app/x"), "/a/B.app");
    EXPECT_EQ(getFileList::bundlePathOf("/a/X.APP"), "/a/X.APP");
    EXPECT_EQ(getFileList::bundlePathOf("/a/X.apps/f"), "");
    EXPECT_EQ(getFileList::bundlePathOf("/a/.app/f"), "");

    // System folder names match in any case.
    for (const char *name : {"Library", "SYSTEM", "volumes", "bin", "sbin", "Developer", "usr", "lib64", "proc", "sys", "dev"})
        EXPECT_TRUE(getFileList::isSystemFolderName(name)) << name;
    for (const char *name : {"Users", "home", "root", "data"})
        EXPECT_FALSE(getFileList::isSystemFolderName(name)) << name;
}

TEST(FileList, StopDuringTheWalkKeepsWhatWasListed)
{
    ServicesScope services;
    SortedCatalogScope sorted;
    TempTree tree;
    tree.file("a/1", "1");
    tree.file("b/2", "2");
    tree.file("c/3", "3");
    getFileList lister;
    // The stop happens as sub-folder b is opened, after a has been walked.
    sorted.catalog->onOpen = [&](const std::string &name) {
        if (name == "b")
            lister.stopSearch();
    };
    std::vector<FileItemPtr> files;
    std::vector<std::string> bundles;
    EXPECT_TRUE(lister.getListAtPath(tree.root(), files, bundles, 0));
    EXPECT_TRUE(files.empty()) << "the filtering loop ends at once after a stop";
}

/*
 * Tests FileLister's folder listing and FileList's path building against real temporary trees,
 * fake catalogs and walk hazards. The helper list runs one lister on a chosen folder, cuts the
 * tree root and its slash from every path, and sorts the files so results compare regardless of
 * walk order. The cases cover which entries are listed (hidden names, links, hard links, bundles,
 * empty files), stopping mid-walk, very deep nesting under a small descriptor limit, and bundles
 * that cannot be read. They also check that several threads give the same order as a one-thread
 * FolderWalk.
 */
#include "duplicates/DuplicateAppFinder.h"
#include "duplicates/FileLister.h"
#include "platform/FolderWalk.h"
#include "platform/Services.h"
#include "support/FakeCatalog.h"

#include "support/Doubles.h"
#include "support/HostileTree.h"
#include "support/TempMount.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unistd.h>

namespace {

// Result of one listing: ok is what getListAtPath returned; both lists are relative to the tree
// root, but only files is sorted, while bundles keeps the order the lister reported.
struct Listing {
    bool ok = false;
    std::vector<std::string> files; // relative to the root, sorted
    std::vector<std::string> bundles;
};

// Hidden files are searched unless hidden is false. Paths are cut by the root length plus one for
// the slash: with root "/tmp/t", cut is 7 and "/tmp/t/c/a.txt" becomes "c/a.txt".
Listing list(const TempTree &tree, const std::string &chosen, bool hidden = true)
{
    FileLister lister;
    lister.setSearchHiddenFiles(hidden);
    FileList files;
    Listing out;
    out.ok = lister.getListAtPath(chosen, files, out.bundles, 0);
    const size_t cut = tree.root().size() + 1;
    for (size_t i = 0; i < files.size(); ++i)
        out.files.push_back(files.path(files[i]).substr(cut));
    for (auto &b : out.bundles)
        b = b.substr(cut);
    // Only the files are sorted, so the bundle order the lister produced is still checked as it
    // stands.
    std::sort(out.files.begin(), out.files.end());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

// The tree mixes hidden files and folders, nested bundles, a bundle suffix in capitals, a ".apps"
// folder, an empty file, and links to a file, to folders inside and outside, to nowhere and to
// "/". It also holds a hard link.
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
    tree.link("c/rootLink", "/");
    // z_hard.txt shares a.txt's inode, so the listing keeps only one of the two names.
    ASSERT_EQ(::link(tree.path("c/a.txt").c_str(), tree.path("c/z_hard.txt").c_str()), 0);

    const Listing all = list(tree, tree.path("c"));
    ASSERT_TRUE(all.ok);
    // a.txt is listed once (as itself, not as its hard link z_hard.txt); no link is followed,
    // whether to a file, a folder inside, the folder outside or "/".
    Names expected = {"c/.hdir/inner.txt", "c/.hidden.txt", "c/X.apps/f", "c/a.txt", "c/sub/.x", "c/sub/deep/f.txt"};
    EXPECT_EQ(all.files, expected);
    // The nested B.app is not reported on its own; only the outer c/A.app is. X.APP matches
    // despite its capitals, while X.apps is no bundle, so its f is listed as a plain file.
    EXPECT_EQ(all.bundles, (Names{"c/A.app", "c/Tool.app", "c/X.APP"}));
    // The log line is matched by its exact text.
    EXPECT_TRUE(
        services.log->lines().contains("directory not exsts:" + QString::fromStdString(tree.path("c/zbroken"))));
    EXPECT_TRUE(
        services.log->debugLines().contains("file:" + QString::fromStdString(tree.path("c/a.txt")) + " filesize:3"));
    // Six debug lines, the same count as the files listed.
    EXPECT_EQ(services.log->debugLines().size(), 6);

    // Without hidden files, anything under a dot-named folder or itself dot-named is dropped,
    // leaving three files.
    const Listing visible = list(tree, tree.path("c"), false);
    EXPECT_EQ(visible.files, (Names{"c/X.apps/f", "c/a.txt", "c/sub/deep/f.txt"}));

    // The chosen folder itself may be a link: it is resolved once.
    const Listing throughLink = list(tree, tree.path("c/topLinkDir"));
    // Paths keep the link's name as the prefix, yet the links inside c/sub (linkToA, linkUp) are
    // still not followed.
    EXPECT_EQ(throughLink.files, (Names{"c/topLinkDir/.x", "c/topLinkDir/deep/f.txt"}));

    // Starting inside a bundle lists no files and reports the enclosing bundle instead.
    const Listing insideBundle = list(tree, tree.path("c/A.app/Contents"));
    EXPECT_TRUE(insideBundle.files.empty());
    EXPECT_EQ(insideBundle.bundles, Names{"c/A.app"});

    // A hidden folder chosen directly with hidden files off still succeeds, but lists nothing
    // below it.
    const Listing insideHidden = list(tree, tree.path("c/.hdir"), false);
    EXPECT_TRUE(insideHidden.ok);
    EXPECT_TRUE(insideHidden.files.empty());

    // A plain file or a missing path as the chosen folder makes the listing fail.
    EXPECT_FALSE(list(tree, tree.path("c/a.txt")).ok);
    EXPECT_FALSE(list(tree, tree.path("c/missing")).ok);
}

// A path is put together from its folders' names, from the bottom up: no slash is lost or
// doubled at either end, below "/" too.
TEST(FileList, PathsArePutTogetherFromTheFoldersNames)
{
    // The same checks run under "/" to prove its slash is not doubled when joined.
    for (const std::string top : {"/top", "/"}) {
        FileList list;
        list.reset(top);
        uint32_t a = 0, b = 0;
        // Folder 0 is the top; addFolder takes the parent index and name and returns the new index
        // through its last argument.
        ASSERT_TRUE(list.addFolder(0, "a", a));
        ASSERT_TRUE(list.addFolder(a, "bb", b));
        // The last File field is the folder index, as the paths checked below show: f sits in bb
        // and g at the top.
        ASSERT_TRUE(list.addFile(FileList::File{1, 0, 1, 0, 0, 0, b}, "f"));
        ASSERT_TRUE(list.addFile(FileList::File{1, 0, 2, 0, 0, 0, 0}, "g"));
        EXPECT_EQ(list.relativeFolderPath(0), "");
        EXPECT_EQ(list.relativeFolderPath(a), "a");
        EXPECT_EQ(list.relativeFolderPath(b), "a/bb");
        EXPECT_STREQ(list.folderName(b), "bb");
        EXPECT_EQ(list.relativePath(list[0]), "a/bb/f");
        EXPECT_EQ(list.relativePath(list[1]), "g");
        // Under "/" the top and relative path join as "/a/bb/f", not "//a/bb/f".
        EXPECT_EQ(list.path(list[0]), top == "/" ? "/a/bb/f" : "/top/a/bb/f");
    }
}

TEST(FileList, SkipsPseudoFileSystemsAndFoldersReachedTwice)
{
    ServicesScope services;
    TempTree tree;
    tree.file("c/kept", "k");
    tree.file("c/shown/s", "s");
    const std::string pseudo = tree.folder("c/proc");
    // c/proc is declared a pseudo file system and c/shown is bound again at c/again. The test is
    // skipped with the fixture's reason when it cannot set this up.
    WalkHazards hazards(pseudo, tree.path("c/shown"), tree.folder("c/again"), 1);
    if (!hazards.ready())
        GTEST_SKIP() << hazards.refusal();
    hazards.declarePseudo();

    // The folder bound again shows its file once, under one of its two paths.
    const Listing listed = list(tree, tree.path("c"));
    // Either path is accepted, because which of the two bindings is met first depends on the walk.
    EXPECT_TRUE(listed.files == (Names{"c/kept", "c/shown/s"}) || listed.files == (Names{"c/again/s", "c/kept"}))
        << ::testing::PrintToString(listed.files);
    EXPECT_FALSE(list(tree, pseudo).ok) << "a pseudo file system chosen is not listed";
}

TEST(FileList, PathRules)
{
    EXPECT_TRUE(FileLister::isHiddenPath("/home/u/.cache/x"));
    EXPECT_TRUE(FileLister::isHiddenPath("/home/u/.x"));
    EXPECT_FALSE(FileLister::isHiddenPath("/home/u/a.b/c."));

    EXPECT_EQ(FileLister::bundlePathOf("/a/B.app/C.app/x"), "/a/B.app");
    EXPECT_EQ(FileLister::bundlePathOf("/a/X.APP"), "/a/X.APP");
    EXPECT_EQ(FileLister::bundlePathOf("/a/X.apps/f"), "");
    EXPECT_EQ(FileLister::bundlePathOf("/a/.app/f"), "");

    for (const char *name :
         {"Library", "SYSTEM", "volumes", "bin", "sbin", "Developer", "usr", "lib64", "proc", "sys", "dev"})
        EXPECT_TRUE(FileLister::isSystemFolderName(name)) << name;
    for (const char *name : {"Users", "home", "root", "data"})
        EXPECT_FALSE(FileLister::isSystemFolderName(name)) << name;
}

TEST(FileList, StopDuringTheWalkKeepsWhatWasListed)
{
    ServicesScope services;
    SortedCatalogScope sorted;
    TempTree tree;
    tree.file("a/1", "1");
    tree.file("b/2", "2");
    tree.file("c/3", "3");
    FileLister lister;
    // The stop is asked from inside the catalog's open of folder "b", so it lands mid-walk.
    sorted.catalog->onOpen = [&](const std::string &name) {
        if (name == "b")
            lister.stopSearch();
    };
    FileList files;
    std::vector<std::string> bundles;
    // The call still returns true after a stop, but hands back no files at all.
    EXPECT_TRUE(lister.getListAtPath(tree.root(), files, bundles, 0));
    EXPECT_TRUE(files.empty()) << "the filtering loop ends at once after a stop";
}

// The listing and the bundle walk both go to the bottom of 100,000 nested folders: the
// bundle is found only through the file at the bottom, which the bundle walk lists.
TEST(FileList, AHundredThousandNestedFoldersAreListedInFullWithinASmallDescriptorLimit)
{
    ServicesScope services;
    TempTree tree;
    // Memory-backed mount with room for 200,000 inodes, enough for the 100,000 folders.
    const auto memory = ScopedMount::tmpfs(tree.root(), "size=256m,nr_inodes=200000");
    if (!memory)
        GTEST_SKIP() << "no memory file system may be mounted here; a disk makes 100,000 nested folders far too slow";
    ASSERT_TRUE(makeChain(tree.folder("c/Deep.app/Contents"), 100000, "d", "bottom", "far down"));
    tree.file("c/near", "n");
    const std::string chain = tree.path("c/Deep.app/Contents");
    // With only 64 open descriptors, the walk cannot keep one open for each of 100,000 levels.
    const ScopedOpenFileLimit limit(64);
    ASSERT_TRUE(limit.ok());
    FileLister lister;
    FileList files;
    std::vector<std::string> bundles;
    ASSERT_TRUE(lister.getListAtPath(tree.path("c"), files, bundles, 0));
    // Only c/near is listed as a file; the chain under Deep.app is reported as the bundle.
    EXPECT_EQ(files.size(), 1u);
    ASSERT_EQ(bundles.size(), 1u);
    DuplicateAppFinder finder;
    AppRecord item;
    item.directoryPathName = bundles[0];
    ASSERT_TRUE(finder.initInputAppDirectory(item));
    ASSERT_EQ(item.allFilesInDirectory.size(), 1u);
    // Each level adds "/d" (2 characters) and the file adds "/bottom" (7): chain length + 200,000
    // + 7.
    EXPECT_EQ(item.allFilesInDirectory[0].filePathName.size(), chain.size() + 2 * 100000 + 7);
}

// Two.app holds an entry the fake catalog locks. Its bundle walk fails and logs that path once,
// while One.app succeeds with the size of its one 10-byte file.
TEST(FileList, ABundleThatCannotBeReadCompletelyIsNoCopyOfAnything)
{
    ServicesScope services;
    auto catalog = std::make_shared<FakeCatalog>();
    for (const char *bundle : {"/mem/One.app", "/mem/Two.app"}) {
        catalog->file(std::string(bundle) + "/Contents/bin", 10);
        catalog->folder(std::string(bundle) + "/Contents/Resources");
    }
    catalog->locked("/mem/Two.app/Contents/Resources/shut");
    DuplicateAppFinder finder(DuplicateCleanerDeps{.catalog = catalog});
    AppRecord one, two;
    one.directoryPathName = "/mem/One.app";
    two.directoryPathName = "/mem/Two.app";
    EXPECT_TRUE(finder.initInputAppDirectory(one));
    EXPECT_EQ(one.directorySize, 10u);
    EXPECT_FALSE(finder.initInputAppDirectory(two));
    EXPECT_EQ(services.log->lines().filter("/mem/Two.app/Contents/Resources/shut").size(), 1);
}

namespace {

// Folders holding files and sub-folders interleaved, a few levels deep.
void grow(TempTree &tree, const std::string &at, int levels)
{
    // Each level creates f0..f3 interleaved with d0..d3 while levels remain. grow(…, 3) makes 4 ×
    // (1 + 4 + 16 + 64) = 340 files.
    for (int i = 0; i < 4; ++i) {
        tree.file(at + "/f" + std::to_string(i), "f");
        if (levels > 0)
            grow(tree, at + "/d" + std::to_string(i), levels - 1);
    }
}

// What a one-thread walk of the disk in its own order lists: the files not empty in the
// order met, a file or bundle with several names under the first, a bundle when its first
// file is met.
Listing walkedInOrder(const std::string &top, bool hidden)
{
    // Builds the expected listing straight from FolderWalk, with no threads and with the catalog's
    // own order.
    auto catalog = platform::services().catalog;
    platform::FolderWalk walk(catalog->open(top), top);
    Listing out;
    std::set<platform::Identity> seen;
    std::set<std::string> bundles;
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        const std::string path = walk.path();
        // The hidden test uses the path below top, so a hidden top itself does not hide
        // everything.
        if (!hidden && FileLister::isHiddenPath(path.substr(top.size())))
            walk.skip();
        else if (!entry.isRegular() || entry.size == 0)
            continue;
        else if (const std::string bundle = FileLister::bundlePathOf(path); !bundle.empty()) {
            platform::Catalog::Entry target;
            // A bundle is counted once by path and once by identity. The identity set is shared
            // with files, so a hard link to a file-named bundle such as z.app/again.app appears
            // only under the first name met.
            if (bundles.insert(bundle).second && catalog->stat(bundle, target, true)
                && seen.insert({target.device, target.inode}).second)
                out.bundles.push_back(bundle);
        } else if (seen.insert({entry.device, entry.inode}).second) {
            out.files.push_back(path);
        }
    }
    return out;
}

} // namespace

TEST(FileList, SeveralThreadsListInTheOrderOfAOneThreadWalk)
{
    ServicesScope services;
    TempTree tree;
    const std::string top = tree.folder("c");
    grow(tree, "c", 3);
    tree.file("c/d1/.h", "h");
    tree.file("c/d1/.hid/x", "x");
    tree.file("c/d2/B.app/Contents/x", "b");
    tree.file("c/d2/d1/A.app/y", "a");
    tree.file("c/d0/z.app", "z");
    tree.file("c/d3/d3/empty");
    // 3000 entries in one folder make the listing read them in batches that several threads
    // handle.
    for (int i = 0; i < 3000; ++i) // read in batches that several threads look at
        tree.file("c/d2/d2/many/m" + std::to_string(i), "m");
    // z_hard shares c/d3/f1's inode, and again.app shares z.app's, so each pair appears under one
    // name only.
    ASSERT_EQ(::link(tree.path("c/d3/f1").c_str(), tree.path("c/d0/d0/z_hard").c_str()), 0);
    ASSERT_EQ(::link(tree.path("c/d0/z.app").c_str(), tree.path("c/d3/again.app").c_str()), 0);

    for (const bool hidden : {true, false}) {
        Listing expected = walkedInOrder(top, hidden);
        ASSERT_GT(expected.files.size(), 3000u);
        FileLister lister;
        lister.setThreads(4);
        lister.setSearchHiddenFiles(hidden);
        FileList files;
        // An earlier entry is already in bundles; found bundles must be appended after it.
        std::vector<std::string> bundles{"/earlier/E.app"};
        ASSERT_TRUE(lister.getListAtPath(top, files, bundles, 0));
        std::vector<std::string> paths;
        for (size_t i = 0; i < files.size(); ++i)
            paths.push_back(files.path(files[i]));
        // Compared unsorted: the threaded order must equal the one-thread walk exactly.
        EXPECT_TRUE(paths == expected.files) << "hidden files searched: " << hidden;
        expected.bundles.insert(expected.bundles.begin(), "/earlier/E.app");
        EXPECT_EQ(bundles, expected.bundles) << "hidden files searched: " << hidden;
    }
}

TEST(FileList, AStopWhileSeveralThreadsListLeavesBothListsAsTheyWere)
{
    ServicesScope services;
    SortedCatalogScope sorted;
    TempTree tree;
    grow(tree, "c", 2);
    tree.file("c/d0/A.app/x", "a");
    FileLister lister;
    lister.setThreads(4);
    // The stop comes while folder d3 is opened, after c/d0/A.app may already have been seen.
    sorted.catalog->onOpen = [&](const std::string &name) {
        if (name == "d3")
            lister.stopSearch();
    };
    FileList files;
    std::vector<std::string> bundles{"/earlier/E.app"};
    EXPECT_TRUE(lister.getListAtPath(tree.path("c"), files, bundles, 0));
    EXPECT_TRUE(files.empty());
    // Even with a bundle possibly seen before the stop, nothing is appended to the existing bundle
    // list.
    EXPECT_EQ(bundles, std::vector<std::string>{"/earlier/E.app"});
}

/*
 * Checks BrowserFiles' folder sizing and folder listing on real trees, covering hard links,
 * symlinks, other mounts, a low descriptor limit, non-UTF-8 names and a folder without search
 * permission. The checks done inside inChild return an exit code that the test compares to 0.
 */
#include "internet/BrowserFiles.h"

#include "support/HostileTree.h"
#include "support/Nobody.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(BrowserFiles, AFolderIsSizedOnceAnInodeWithoutLinksOrOtherMounts)
{
    TempTree tree;
    TempTree outside;
    outside.file("big", std::string(1000, 'o'));
    tree.file("profile/a", "12345");
    tree.file("profile/sub/b", "123");
    // A hard link to a; its 5 bytes must be counted only once, by inode.
    ASSERT_EQ(link(tree.path("profile/a").c_str(), tree.path("profile/sub/a-again").c_str()), 0);
    tree.link("profile/out", outside.root());
    // 5 + 3 bytes of files plus the symlink's own size, which is the length of its target path;
    // the 1000 bytes outside are never reached, and folders add nothing.
    EXPECT_EQ(BrowserFiles::fileSizeWithPath(tree.path("profile")), int64_t(5 + 3 + outside.root().size()))
        << "a link counts its own size";
    EXPECT_EQ(BrowserFiles::fileSizeWithPath(tree.path("profile/a")), 5);
    EXPECT_EQ(BrowserFiles::fileSizeWithPath(tree.path("missing")), 0);

    const std::string mounted = tree.folder("profile/mounted");
    // Mounting needs privileges, so the rest of the test is skipped where it is refused.
    const auto memory = ScopedMount::tmpfs(mounted);
    if (!memory)
        GTEST_SKIP() << "mounting refused here: needs root";
    tree.file("profile/mounted/elsewhere", std::string(100, 'm'));
    // The 100 bytes on the mount are left out and the empty mount point adds nothing, so the total
    // is unchanged.
    EXPECT_EQ(BrowserFiles::fileSizeWithPath(tree.path("profile")), int64_t(5 + 3 + outside.root().size()))
        << "another file system below is not the browser's to size";
}

TEST(BrowserFiles, ThousandsOfSubFoldersAreSizedInFullWithinASmallDescriptorLimit)
{
    TempTree tree;
    const std::string top = tree.folder("cache");
    for (int i = 0; i < 3000; ++i)
        tree.file("cache/" + std::to_string(i) + "/f", "x");
    const int code = inChild([&] {
        // 256 descriptors against 3000 sibling folders: the walk cannot keep a descriptor open for
        // each folder it has seen.
        const rlimit limit{256, 256};
        // Exit code 200 marks a refused limit, which keeps it apart from a wrong total, code 1.
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 200;
        return BrowserFiles::fileSizeWithPath(top) == 3000 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST(BrowserFiles, AFolderListsEveryEntryByItsBytesSortedButNeverThroughALink)
{
    TempTree tree;
    const std::string profile = tree.folder("profile");
    tree.file("profile/b.sqlite");
    tree.folder("profile/a-Session");
    tree.link("profile/c-dangling", tree.path("gone"));
    tree.file("profile/caf\xe9-Session"); // Latin-1, not UTF-8
    tree.link("through-link", profile);
    // In byte order, "c-dangling" comes before "caf\xe9..." because '-' sorts below 'a'; the
    // dangling link is still listed by its name.
    const std::vector<std::string> all{"a-Session", "b.sqlite", "c-dangling", "caf\xe9-Session"};
    EXPECT_EQ(BrowserFiles::getAllFileWithPath(profile), all);
    EXPECT_EQ(BrowserFiles::entriesContaining(profile, "Session"),
              (std::vector<std::string>{profile + "/a-Session", profile + "/caf\xe9-Session"}));
    // Empty, blank, missing, a symlink to the folder and a plain file all give no value rather
    // than an empty list.
    for (const std::string &none : {std::string(), std::string(" "), tree.path("missing"), tree.path("through-link"),
                                    tree.path("profile/b.sqlite")})
        EXPECT_FALSE(BrowserFiles::getAllFileWithPath(none).has_value()) << none;

    // A folder that may be read but not searched still names its entries.
    const int code = inChild([&] {
        // Root ignores permission bits, so as root the check would pass without testing anything.
        if (runningAsRoot())
            becomeNobody(tree.root()); // for whom the mode binds
        ::chmod(profile.c_str(), 0444);
        const bool listed = BrowserFiles::getAllFileWithPath(profile) == all;
        ::chmod(profile.c_str(), 0755);
        return listed ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

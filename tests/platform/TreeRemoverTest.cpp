/*
 * Checks TreeRemover, which deletes a whole tree given an absolute path. Links inside the tree or
 * at its top are removed, not followed, and malformed paths give EINVAL. Parents::Resolve lets a
 * linked parent folder be followed, while NeverFollow refuses it. Helpers build trees owned by uid
 * 65534 and run the removal in a child process with that identity, to test which folders' rights
 * it may give back.
 */
#include "platform/TreeRemover.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::TreeRemover;

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    // lstat sees a link itself, so a link counts as existing whatever it points to.
    return lstat(path.c_str(), &st) == 0;
}

// Runs `task` in a child process that has dropped to uid/gid 65534 and returns its exit code.
int asNobody(const std::function<int()> &task)
{
    const pid_t child = fork();
    if (child == 0) {
        // The group is dropped before the user, because once root rights are gone setgid would
        // fail. Exit code 200 marks a failed drop, and 201 marks a child that did not exit
        // normally.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(200);
        _exit(task());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 201;
}

void chownTree(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return;
    // lchown changes a link itself, and only directories are walked into.
    lchown(path.c_str(), 65534, 65534);
    if (!S_ISDIR(st.st_mode))
        return;
    for (const auto &entry : std::filesystem::directory_iterator(path))
        chownTree(entry.path().string());
}

} // namespace

TEST(TreeRemover, RemovesTreesWithoutFollowingLinks)
{
    TempTree tree;
    const std::string outside = tree.sizedFile("outside/keep", 3);
    tree.file("item/a/b/c/deep", "x");
    tree.file("item/\xff\xfe", "odd name");
    tree.link("item/a/to-outside", tree.path("outside"));
    tree.link("item/to-file", outside);
    const std::string linkItem = tree.link("link-item", tree.path("outside"));

    for (auto parents : {TreeRemover::Parents::Resolve, TreeRemover::Parents::NeverFollow}) {
        const TreeRemover remover(parents);
        // A path that is already missing counts as removed in both modes.
        EXPECT_EQ(remover.remove(tree.path("missing/below")), 0) << "gone already";
    }
    const TreeRemover remover(TreeRemover::Parents::NeverFollow);
    // Removing item takes its deep folders and odd-named file, but not what its links point to.
    EXPECT_EQ(remover.remove(tree.path("item")), 0);
    EXPECT_FALSE(exists(tree.path("item")));
    EXPECT_EQ(remover.remove(linkItem + "/"), 0) << "a trailing slash still names the link";
    EXPECT_FALSE(exists(linkItem));
    EXPECT_TRUE(exists(outside));
}

TEST(TreeRemover, RefusesPathsThatAreNotPlainAndAbsolute)
{
    TempTree tree;
    const std::string keep = tree.file("keep", "x");
    const TreeRemover remover(TreeRemover::Parents::NeverFollow);
    // Relative paths, the root, the empty path and paths with . or .. parts are all refused with
    // EINVAL before anything is touched.
    for (const std::string &bad : {std::string("relative/path"), std::string("/"), std::string("//"), std::string(),
                                   tree.path("sub/../keep"), tree.path("./keep")})
        EXPECT_EQ(remover.remove(bad), EINVAL) << bad;
    EXPECT_TRUE(exists(keep));
}

TEST(TreeRemover, OnlyTheUsersOwnRemovalsResolveLinkedParents)
{
    TempTree tree;
    tree.file("real/one", "1");
    tree.file("real/two", "2");
    const std::string viaLink = tree.link("linked", tree.path("real"));

    // NeverFollow refuses a path whose parent is a link, so real/one stays; Resolve goes through
    // the link.
    EXPECT_NE(TreeRemover(TreeRemover::Parents::NeverFollow).remove(viaLink + "/one"), 0);
    EXPECT_TRUE(exists(tree.path("real/one")));
    EXPECT_EQ(TreeRemover(TreeRemover::Parents::Resolve).remove(viaLink + "/two"), 0);
    EXPECT_FALSE(exists(tree.path("real/two")));
}

TEST(TreeRemover, GivesOwnFoldersTheirOwnerRightsBackOnly)
{
    TempTree tree;
    // The root is opened up so the child process can reach home.
    chmod(tree.root().c_str(), 0755);
    tree.file("home/mine/locked/inner/file", "x");
    tree.file("home/mine/unreadable/file", "y");
    tree.file("home/theirs/file", "z");
    tree.file("home/theirs/root-folder/inside", "w");
    chownTree(tree.path("home"));
    chmod(tree.path("home/mine/locked/inner").c_str(), 0555);
    // The owned folders are locked or made unreadable, so removing them needs their rights given
    // back first.
    chmod(tree.path("home/mine/locked").c_str(), 0500);
    chmod(tree.path("home/mine/unreadable").c_str(), 0000);
    const std::string rootFolder = tree.path("home/theirs/root-folder");
    // A folder owned by root inside theirs, which the child may not change.
    lchown(rootFolder.c_str(), 0, 0);
    chmod(rootFolder.c_str(), 0555);

    const std::string mine = tree.path("home/mine");
    const std::string theirs = tree.path("home/theirs");
    const int code = asNobody([&] {
        int failures = 0;
        TreeRemover remover(TreeRemover::Parents::Resolve);
        // Counts each failure the remover reports while giving folders their rights back.
        remover.makeOwnFoldersDeletable([&](int) { ++failures; });
        if (int error = remover.remove(mine); error != 0)
            return 100 + error;
        // theirs cannot be removed whole, so EACCES is expected, yet the file directly inside it
        // is removed.
        if (remover.remove(theirs) != EACCES)
            return 2;
        return failures == 0 ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(exists(mine));
    EXPECT_TRUE(exists(rootFolder + "/inside"));
    EXPECT_FALSE(exists(theirs + "/file")) << "what could be removed is removed";
    struct stat st {};
    ASSERT_EQ(lstat(rootFolder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0555u) << "a folder of someone else is never changed";
    // Restores write rights so the temporary tree can be removed.
    chmod(rootFolder.c_str(), 0755);
}

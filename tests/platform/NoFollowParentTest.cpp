/*
 * Tests two calls. openParentNoFollow takes an absolute path, opens the folder holding its last
 * part and hands that part back through name. openParentBelow does the same under an already open
 * folder descriptor. Both refuse links among the folders, dot and dot-dot parts and empty paths,
 * and set errno to say why. The identity helpers compare device and inode, so a test can tell that
 * the opened folder is the one expected.
 */
#include "platform/NoFollowParent.h"
#include "platform/Fd.h"

#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using platform::Fd;

namespace {

// Who the descriptor is.
std::pair<dev_t, ino_t> identity(int fd)
{
    struct stat st {};
    fstat(fd, &st);
    return {st.st_dev, st.st_ino};
}

std::pair<dev_t, ino_t> identity(const std::string &path)
{
    struct stat st {};
    // lstat rather than stat, so a path naming a link identifies the link itself and not what it
    // points to.
    lstat(path.c_str(), &st);
    return {st.st_dev, st.st_ino};
}

} // namespace

TEST(NoFollowParent, FromTheRootOpensTheHolderAndRefusesLinksAndDotParts)
{
    TempTree tree;
    TempTree outside;
    tree.file("a/b/f", "x");
    outside.file("b/f", "y");
    tree.link("a/link", outside.root());

    std::string name;
    // Doubled and trailing slashes are tolerated: "a/b//f//" still gives the name f and opens a/b.
    const Fd parent(platform::openParentNoFollow(tree.path("a/b") + "//f//", name));
    ASSERT_TRUE(parent.ok()) << std::strerror(errno);
    EXPECT_EQ(name, "f");
    EXPECT_EQ(identity(parent.get()), identity(tree.path("a/b")));

    // The link itself may be the last part: it is named, not opened.
    const Fd holder(platform::openParentNoFollow(tree.path("a/link"), name));
    ASSERT_TRUE(holder.ok());
    EXPECT_EQ(name, "link");

    struct Refused {
        std::string path;
        int error;
    };
    for (const Refused &c : {Refused{tree.path("a/link/b/f"), ELOOP}, Refused{tree.path("a/b/f/g"), ENOTDIR},
                             Refused{tree.path("a/missing/f"), ENOENT}, Refused{tree.path("a/../a/b/f"), EINVAL},
                             Refused{tree.path("a/./b/f"), EINVAL}, Refused{tree.path("a/.."), EINVAL},
                             Refused{"a/b/f", EINVAL}, Refused{"/", EINVAL}, Refused{"", EINVAL}}) {
        errno = 0;
        EXPECT_EQ(platform::openParentNoFollow(c.path, name), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

TEST(NoFollowParent, BelowAFolderStaysBelowItAtAnyLength)
{
    TempTree tree;
    const std::string longName(200, 'n');
    ASSERT_TRUE(makeChain(tree.folder("deep"), 25, longName, "leaf", "far down"));
    const std::string relative = chainPath("deep", 25, longName, "leaf");
    // The relative path is longer than PATH_MAX, so opening it whole in one call would fail with
    // ENAMETOOLONG, yet this call must succeed.
    ASSERT_GT(relative.size(), size_t(PATH_MAX));

    const Fd top(open(tree.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    const Fd parent(platform::openParentBelow(top.get(), relative, name));
    ASSERT_TRUE(parent.ok()) << std::strerror(errno);
    EXPECT_EQ(name, "leaf");
    struct stat st {};
    EXPECT_EQ(fstatat(parent.get(), "leaf", &st, AT_SYMLINK_NOFOLLOW), 0);
    // 8 is the length of "far down", which makeChain wrote into leaf.
    EXPECT_EQ(st.st_size, 8);

    // The folder's own descriptor is left open and untouched by a refusal.
    for (const std::string refused : {"/deep/leaf", "deep/../deep/x", "deep/./x", "..", ""}) {
        EXPECT_EQ(platform::openParentBelow(top.get(), refused, name), -1) << refused;
        // Under a folder, each refused non-empty path gives EXDEV, whether it is absolute or holds
        // dot parts, while the empty path gives EINVAL.
        EXPECT_EQ(errno, refused.empty() ? EINVAL : EXDEV) << refused;
    }
    EXPECT_EQ(identity(top.get()), identity(tree.root()));
}

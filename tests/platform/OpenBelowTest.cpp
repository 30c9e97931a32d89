/*
 * Tests openParentNoFollow and openParentBelow again, this time with a Mounts choice, and tests
 * openBelow, which opens a path under a folder descriptor with given flags. openBelow runs once
 * for each Resolve value through the parameterised fixture. The cases show that a link anywhere in
 * the path, the last part included, gives ELOOP, any step above the folder or any absolute path
 * gives EXDEV, and the empty path gives EINVAL, while each opened descriptor carries FD_CLOEXEC.
 * Further tests open paths past PATH_MAX, swap a deep folder for a link, and mount tmpfs and bind
 * mounts to show that Mounts::Stay refuses to cross onto another mount.
 */
#include "platform/OpenBelow.h"

#include "platform/Fd.h"

#include "support/HostileTree.h"
#include "support/Resolving.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using platform::Fd;
using platform::Mounts;
using platform::Resolve;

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
    lstat(path.c_str(), &st);
    return {st.st_dev, st.st_ino};
}

// A chain of folders with long names whose path below the tree is past the path limit, with
// a file "leaf" holding "far down" at its bottom; returns that path.
std::string longChain(TempTree &tree, const std::string &longName)
{
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void; a failed chain still returns the path, and the caller's open then fails.
    EXPECT_TRUE(makeChain(tree.folder("deep"), 25, longName, "leaf", "far down"));
    const std::string relative = chainPath("deep", 25, longName, "leaf");
    EXPECT_GT(relative.size(), size_t(PATH_MAX));
    return relative;
}

} // namespace

TEST(OpenParent, FromTheRootOpensTheHolderAndRefusesLinksAndDotParts)
{
    TempTree tree;
    TempTree outside;
    tree.file("a/b/f", "x");
    outside.file("b/f", "y");
    tree.link("a/link", outside.root());

    std::string name;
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

TEST(OpenParent, BelowAFolderStaysBelowItAtAnyLength)
{
    TempTree tree;
    // Each 200-character name stays within a single name's length limit, but 25 of them push the
    // whole path past PATH_MAX.
    const std::string relative = longChain(tree, std::string(200, 'n'));
    const Fd top(open(tree.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    const Fd parent(platform::openParentBelow(top.get(), relative, name, platform::Mounts::Stay));
    ASSERT_TRUE(parent.ok()) << std::strerror(errno);
    EXPECT_EQ(name, "leaf");
    struct stat st {};
    EXPECT_EQ(fstatat(parent.get(), "leaf", &st, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(st.st_size, 8);

    // The folder's own descriptor is left open and untouched by a refusal.
    for (const std::string refused : {"/deep/leaf", "deep/../deep/x", "deep/./x", "..", ""}) {
        EXPECT_EQ(platform::openParentBelow(top.get(), refused, name, platform::Mounts::Stay), -1) << refused;
        EXPECT_EQ(errno, refused.empty() ? EINVAL : EXDEV) << refused;
    }
    EXPECT_EQ(identity(top.get()), identity(tree.root()));
}

class OpenBelow : public ::testing::TestWithParam<Resolve> {
protected:
    // Resets errno first, so a case reads only the error this call set, and passes the Resolve
    // value under test from GetParam().
    int openBelow(int folder, const std::string &relative, int flags, Mounts mounts = Mounts::Stay)
    {
        errno = 0;
        return platform::openBelow(folder, relative, flags, mounts, GetParam());
    }
};

// Runs each TEST_P below once for each value in bothResolves, naming each run with resolveName.
INSTANTIATE_TEST_SUITE_P(Both, OpenBelow, bothResolves, resolveName);

TEST_P(OpenBelow, NeverThroughALinkNorAboveTheFolderAndAFifoDoesNotBlock)
{
    TempTree tree;
    TempTree outside;
    outside.file("b/f", "outside");
    tree.file("in/b/f", "inside");
    tree.link("in/toB", tree.path("in/b"));
    tree.link("in/toF", tree.path("in/b/f"));
    tree.link("in/out", outside.root());
    tree.link("in/dangling", tree.path("in/none"));
    // Opening a fifo read-only blocks until a writer appears unless O_NONBLOCK is given, which is
    // why its case below passes that flag.
    mkfifo(tree.path("in/fifo").c_str(), 0600);
    // An O_PATH descriptor is enough here, since it only anchors the lookups.
    const Fd folder(open(tree.path("in").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.ok());

    struct Case {
        std::string relative;
        int flags;
        int error; // 0: opened, and it is the thing at that path
    };
    // "b/" opens the folder b, while "b/f/" gives ENOTDIR, because a trailing slash demands a
    // directory. The dangling link is refused as a link, with ELOOP rather than ENOENT, so its
    // missing target never matters.
    const Case cases[] = {
        {"b/f", O_RDONLY, 0},
        {"b//f", O_RDONLY, 0},
        {"b", O_PATH | O_DIRECTORY, 0},
        {"b/", O_RDONLY, 0},
        {"fifo", O_RDONLY | O_NONBLOCK, 0}, // opened at once: no writer is waited for
        {"toB/f", O_RDONLY, ELOOP},         // a link among the folders
        {"out/b/f", O_RDONLY, ELOOP},
        {"toF", O_RDONLY, ELOOP}, // a link at the end
        {"toF", O_PATH, ELOOP},   // even where O_PATH would hand over the link itself
        {"toB", O_PATH | O_DIRECTORY, ELOOP},
        {"dangling", O_RDONLY, ELOOP},
        {"b/f/", O_RDONLY, ENOTDIR},
        {"b/f/g", O_RDONLY, ENOTDIR},
        {"missing/f", O_RDONLY, ENOENT},
        {"../in/b/f", O_RDONLY, EXDEV}, // never above, not even back down again
        {"b/../b/f", O_RDONLY, EXDEV},
        {"./b/f", O_RDONLY, EXDEV},
        {"..", O_PATH, EXDEV},
        {outside.path("b/f"), O_RDONLY, EXDEV}, // absolute
        {"", O_RDONLY, EINVAL},
    };
    for (const Case &c : cases) {
        const Fd fd(openBelow(folder.get(), c.relative, c.flags));
        // errno is copied at once, since later calls, the gtest macros among them, may change it.
        const int error = errno;
        if (c.error) {
            EXPECT_FALSE(fd.ok()) << c.relative;
            EXPECT_EQ(error, c.error) << c.relative << ": " << std::strerror(error);
            continue;
        }
        ASSERT_TRUE(fd.ok()) << c.relative << ": " << std::strerror(error);
        // Matching device and inode against lstat of the same path shows the descriptor is the
        // very thing named there.
        EXPECT_EQ(identity(fd.get()), identity(tree.path("in/" + c.relative))) << c.relative;
        // Each descriptor handed back must close on exec, though no case's flags ask for
        // O_CLOEXEC.
        EXPECT_NE(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0) << c.relative;
    }
}

TEST_P(OpenBelow, PathsPastThePathLimitAreOpenedAndStillRefuseLinks)
{
    TempTree tree;
    const std::string longName(200, 'n');
    const std::string relative = longChain(tree, longName);
    const Fd top(open(tree.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const Fd leaf(openBelow(top.get(), relative, O_RDONLY));
    ASSERT_TRUE(leaf.ok()) << std::strerror(errno);
    char text[16] = {};
    // read returns 8, the length of "far down", into a 16-byte buffer, so the whole file was
    // reached.
    EXPECT_EQ(read(leaf.get(), text, sizeof text), 8);

    // A link put in place of a folder far down the chain.
    const Fd holder(openBelow(top.get(), chainPath("deep", 11, longName), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(holder.ok());
    ASSERT_EQ(renameat(holder.get(), longName.c_str(), top.get(), "moved"), 0);
    ASSERT_EQ(symlinkat(tree.path("moved").c_str(), holder.get(), longName.c_str()), 0);
    // The link leads to the very same folders, yet the walk still refuses it with ELOOP, so the
    // refusal does not depend on where a link points.
    EXPECT_FALSE(Fd(openBelow(top.get(), relative, O_RDONLY)).ok());
    EXPECT_EQ(errno, ELOOP);
}

TEST_P(OpenBelow, StaysOnTheFolderMountUnlessAskedToCross)
{
    TempTree tree;
    tree.file("in/b/f", "inside");
    const std::string memory = tree.folder("in/memory");
    const std::string bound = tree.folder("in/bound");
    // Each mount converts to false when it could not be made, and the test then skips instead of
    // failing.
    const auto tmpfs = ScopedMount::tmpfs(memory);
    const auto bind = ScopedMount::bind(tree.path("in/b"), bound);
    if (!tmpfs || !bind)
        GTEST_SKIP() << "mounting refused here (" << std::strerror(errno) << "): needs root";
    tree.file("in/memory/m", "on tmpfs");
    const Fd folder(open(tree.path("in").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

    // A bind mount of the same file system has the same device: only its mount id tells.
    for (const std::string relative : {"memory", "memory/m", "bound", "bound/f"}) {
        // With the default Mounts::Stay, each of these paths gives EXDEV, whether it names a mount
        // point or something under one. Mounts::Cross lets the same path open.
        EXPECT_FALSE(Fd(openBelow(folder.get(), relative, O_RDONLY)).ok()) << relative;
        EXPECT_EQ(errno, EXDEV) << relative;
        EXPECT_TRUE(Fd(openBelow(folder.get(), relative, O_RDONLY, Mounts::Cross)).ok()) << relative;
    }
    // Below a mount, its own mount is where one stays.
    const Fd inside(openBelow(folder.get(), "memory", O_PATH | O_DIRECTORY, Mounts::Cross));
    EXPECT_TRUE(Fd(openBelow(inside.get(), "m", O_RDONLY)).ok());
    // b/f lies on the folder's own mount, so Stay opens it; b is also bound at bound, but when
    // reached as b no mount is crossed.
    EXPECT_TRUE(Fd(openBelow(folder.get(), "b/f", O_RDONLY)).ok());
}

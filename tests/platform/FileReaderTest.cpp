#include "platform/FileReader.h"
#include "platform/Fd.h"

#include "support/HostileTree.h"
#include "support/Resolving.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using platform::Fd;
using platform::LinuxFileReader;
using platform::OpenedFile;

class FileReaderResolving : public ::testing::TestWithParam<LinuxFileReader::Resolve> {};

INSTANTIATE_TEST_SUITE_P(Both, FileReaderResolving, bothResolves, resolveName);

TEST_P(FileReaderResolving, OpensBelowAFolderNeverThroughALinkNorAbove)
{
    TempTree tree;
    TempTree outside;
    outside.file("secret", "outside");
    tree.file("in/sub/f", "12345");
    tree.link("in/toSub", tree.path("in/sub"));
    tree.link("in/toF", tree.path("in/sub/f"));
    tree.link("in/out", outside.root());
    mkfifo(tree.path("in/fifo").c_str(), 0644);
    const Fd folder(open(tree.path("in").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.ok());

    LinuxFileReader reader(GetParam());
    OpenedFile opened;
    const Fd file(reader.openBelow(folder.get(), "sub/f", opened));
    ASSERT_TRUE(file.ok());
    struct stat st {};
    ASSERT_EQ(stat(tree.path("in/sub/f").c_str(), &st), 0);
    EXPECT_EQ(opened.size, 5u);
    EXPECT_EQ(opened.device, st.st_dev);
    EXPECT_EQ(opened.inode, st.st_ino);

    struct Refused {
        std::string relative;
        int error;
    };
    for (const Refused &c :
         {Refused{"toSub/f", ELOOP}, Refused{"toF", ELOOP}, Refused{"out/secret", ELOOP}, Refused{"../in/sub/f", EXDEV},
          Refused{"sub/../../in/sub/f", EXDEV}, Refused{outside.path("secret"), EXDEV}, Refused{"fifo", EINVAL},
          Refused{"sub", EINVAL}, Refused{"missing", ENOENT}}) {
        errno = 0;
        EXPECT_EQ(reader.openBelow(folder.get(), c.relative, opened), -1) << c.relative;
        EXPECT_EQ(errno, c.error) << c.relative;
    }
}

TEST_P(FileReaderResolving, OpensAFileBelowAPathLongerThanTheSystemLimitButNotThroughALinkSwappedIn)
{
    TempTree tree;
    const std::string longName(200, 'n');
    ASSERT_TRUE(makeChain(tree.folder("deep"), 25, longName, "leaf", "far down"));
    const std::string path = chainPath(tree.path("deep"), 25, longName, "leaf");
    ASSERT_GT(path.size(), size_t(PATH_MAX));

    LinuxFileReader reader(GetParam());
    OpenedFile opened;
    const Fd file(reader.open(path, opened));
    ASSERT_TRUE(file.ok()) << std::strerror(errno);
    char buffer[16] = {};
    EXPECT_EQ(reader.read(file.get(), buffer, sizeof buffer, 0), 8);
    EXPECT_EQ(std::string(buffer), "far down");

    const Fd top(open(tree.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string relative = path.substr(tree.root().size() + 1);
    const Fd below(reader.openBelow(top.get(), relative, opened));
    EXPECT_TRUE(below.ok()) << std::strerror(errno);
    EXPECT_EQ(opened.size, 8u);

    // The second folder is moved away and a link to it takes its place: the same file lies
    // at the end of the same path, now through a link.
    const std::string second = tree.path("deep/" + longName + "/" + longName);
    ASSERT_EQ(rename(second.c_str(), tree.path("moved").c_str()), 0);
    ASSERT_EQ(symlink(tree.path("moved").c_str(), second.c_str()), 0);
    errno = 0;
    EXPECT_EQ(reader.open(path, opened), -1);
    EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << std::strerror(errno);
    errno = 0;
    EXPECT_EQ(reader.openBelow(top.get(), relative, opened), -1);
    EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << std::strerror(errno);
}

namespace {

// How many of the file's pages the page cache holds.
size_t residentPages(int fd, size_t size)
{
    void *map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages((size + page - 1) / page);
    mincore(map, size, pages.data());
    munmap(map, size);
    size_t resident = 0;
    for (unsigned char p : pages)
        resident += p & 1;
    return resident;
}

// Waits until the file's pages in the cache have not changed for a while (at most a few seconds).
void settled(int fd, size_t size)
{
    size_t last = residentPages(fd, size);
    int quiet = 0;
    for (int round = 0; round < 300 && quiet < 10; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const size_t now = residentPages(fd, size);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

// A file just written, so in the cache, and one of the same size put out of it, with a
// descriptor of its own to look at it through: not open where the file system keeps its files
// in memory.
struct CachedAndNot {
    static constexpr size_t size = 1 << 20;
    TempTree tree;
    std::string cached = tree.sizedFile("cached", size);
    std::string uncached = tree.sizedFile("uncached", size);
    Fd look = evicted(uncached);

    static Fd evicted(const std::string &path)
    {
        Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        fdatasync(fd.get());
        posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
        return residentPages(fd.get(), size) == 0 ? std::move(fd) : Fd();
    }
};

} // namespace

TEST(FileReader, ReadingLeavesThePageCacheAsItWas)
{
    TempTree tree;
    constexpr size_t size = 1 << 20;
    const std::string cached = tree.sizedFile("cached", size);
    const std::string uncached = tree.sizedFile("uncached", size);
    LinuxFileReader reader;
    OpenedFile opened;
    const Fd a(reader.open(cached, opened)), b(reader.open(uncached, opened));
    ASSERT_TRUE(a.ok() && b.ok());
    fdatasync(b.get());
    posix_fadvise(b.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (residentPages(b.get(), size) != 0)
        GTEST_SKIP() << "this file system keeps its files in memory";
    const size_t pages = size / size_t(sysconf(_SC_PAGESIZE));
    ASSERT_EQ(residentPages(a.get(), size), pages) << "just written";
    std::vector<char> buffer(size);
    ASSERT_EQ(reader.read(a.get(), buffer.data(), size, 0), ssize_t(size));
    EXPECT_EQ(residentPages(a.get(), size), pages) << "what was cached stays";

    // Block by block, as whole files are read: what the system reads ahead goes too.
    constexpr size_t block = 64 * 1024;
    for (size_t at = 0; at < size; at += block)
        ASSERT_EQ(reader.read(b.get(), buffer.data() + at, block, at), ssize_t(block));
    EXPECT_EQ(residentPages(b.get(), size), 0u) << "what only this reading brought in goes again";
    EXPECT_EQ(buffer[size - 1], 'x');
}

TEST(FileReader, WhatAHintBringsInGoesAgainReadOrNot)
{
    const CachedAndNot files;
    if (!files.look.ok())
        GTEST_SKIP() << "this file system keeps its files in memory";
    const auto &[cached, uncached, look] = std::tie(files.cached, files.uncached, files.look);
    constexpr size_t size = CachedAndNot::size;
    const size_t pages = size / size_t(sysconf(_SC_PAGESIZE));
    LinuxFileReader reader;
    OpenedFile opened;
    std::vector<char> buffer(size);

    const int a = reader.open(cached, opened);
    ASSERT_GE(a, 0);
    reader.willNeed(a, 0, size);
    ASSERT_EQ(reader.read(a, buffer.data(), size / 4, 0), ssize_t(size / 4));
    reader.close(a);
    const Fd lookCached(open(cached.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(residentPages(lookCached.get(), size), pages) << "what was cached stays";

    // A quarter is read; the rest the hint asked for arrives unread.
    const int b = reader.open(uncached, opened);
    ASSERT_GE(b, 0);
    reader.willNeed(b, 0, size);
    ASSERT_EQ(reader.read(b, buffer.data(), size / 4, 0), ssize_t(size / 4));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (residentPages(look.get(), size) < pages * 3 / 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GE(residentPages(look.get(), size), pages * 3 / 4) << "the hint brought the rest in";
    reader.close(b);
    EXPECT_EQ(residentPages(look.get(), size), 0u) << "and it went again with the descriptor";

    // A file's head asked for and never read, ending inside a page, as the search asks for heads.
    const int c = reader.open(uncached, opened);
    ASSERT_GE(c, 0);
    reader.willNeed(c, 0, 1000);
    const auto headDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (residentPages(look.get(), size) == 0 && std::chrono::steady_clock::now() < headDeadline)
        std::this_thread::yield();
    ASSERT_GT(residentPages(look.get(), size), 0u) << "the hint brought the head in";
    reader.close(c);
    EXPECT_EQ(residentPages(look.get(), size), 0u) << "the head's last page went too";
}

TEST(FileReader, ACachedReadReadsOnlyWhatTheCacheHoldsAndLeavesItAsItWas)
{
    const CachedAndNot files;
    if (!files.look.ok())
        GTEST_SKIP() << "this file system keeps its files in memory";
    const auto &[cached, uncached, look] = std::tie(files.cached, files.uncached, files.look);
    constexpr size_t size = CachedAndNot::size;
    LinuxFileReader reader;
    OpenedFile opened;
    std::vector<char> head(1000);

    const int a = reader.open(cached, opened);
    ASSERT_GE(a, 0);
    EXPECT_EQ(reader.readCached(a, head.data(), head.size(), 0), ssize_t(head.size()));
    EXPECT_EQ(head[0], 'x');
    reader.close(a);

    // Not there: nothing is read, and what the attempt started bringing in goes again with the
    // descriptor, read or not.
    for (const bool thenRead : {true, false}) {
        const int b = reader.open(uncached, opened);
        ASSERT_GE(b, 0);
        errno = 0;
        EXPECT_EQ(reader.readCached(b, head.data(), head.size(), 0), -1);
        EXPECT_EQ(errno, EAGAIN);
        if (thenRead) {
            EXPECT_EQ(reader.read(b, head.data(), head.size(), 0), ssize_t(head.size()));
        }
        // What the system reads ahead lands meanwhile, later on a busy disk; the close must find it.
        settled(look.get(), size);
        reader.close(b);
        EXPECT_EQ(residentPages(look.get(), size), 0u) << (thenRead ? "read" : "unread");
    }
}

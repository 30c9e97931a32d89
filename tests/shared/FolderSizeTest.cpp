/*
 * Checks ItemSize::of, which totals the logical sizes below a path, by walking folders through a
 * catalog that wraps the real Linux catalog. The fixture installs a CountingCatalog into the
 * platform services, so every folder that sizeOf opens comes back wrapped in a CountingFolder.
 * That wrapper tallies read calls and the largest batch asked for, and it refuses children whose
 * names are in `locked`. Each test builds files in a temporary tree and then compares totals, read
 * counts and log lines. Cases that need mounts or pseudo file systems skip when the host cannot
 * provide them.
 */
#include "platform/FileRef.h"
#include "shared/ItemSize.h"

#include "support/Doubles.h"
#include "support/HostileTree.h"
#include "support/TempMount.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using platform::Catalog;

namespace {

// The real catalog, counting reads and refusing to open the folders the test names.
class CountingCatalog : public Catalog {
public:
    // Held through a shared_ptr, with atomic members, so concurrent reads from a walk split over
    // threads can update the tallies without a lock.
    struct Counts {
        std::atomic<int> reads{0};
        // The biggest `max` passed to any read so far; it only ever rises.
        std::atomic<size_t> largestAsk{0};
    };

    std::unique_ptr<Folder> open(const std::string &path, bool followLink) override
    {
        // Wrapping every opened folder means reads anywhere below it are counted too; a null
        // result from the real catalog stays null.
        return wrap(real_.open(path, followLink));
    }
    bool stat(const std::string &path, Entry &entry, bool followLink) override
    {
        return real_.stat(path, entry, followLink);
    }
    std::string readLink(const std::string &path) override { return real_.readLink(path); }

    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    // Matched against bare entry names, not paths, so a listed name is refused at any depth of the
    // walk.
    std::vector<std::string> locked;

private:
    class CountingFolder : public Folder {
    public:
        CountingFolder(std::unique_ptr<Folder> inner, CountingCatalog &owner) : inner_(std::move(inner)), owner_(owner)
        {
        }
        int read(std::vector<Entry> &batch, size_t max) override
        {
            ++owner_.counts->reads;
            // Lock-free maximum: on failure compare_exchange_weak reloads `seen`, and the loop
            // stops once the stored value is at least `max`. With 40 stored and another ask of 40,
            // the loop body never runs.
            for (size_t seen = owner_.counts->largestAsk;
                 max > seen && !owner_.counts->largestAsk.compare_exchange_weak(seen, max);) {
            }
            return inner_->read(batch, max);
        }
        std::unique_ptr<Folder> openChild(const Entry &entry) override
        {
            if (std::find(owner_.locked.begin(), owner_.locked.end(), entry.name) != owner_.locked.end()) {
                // Sets errno to EACCES before returning null, so the walk sees the same failure an
                // unreadable folder would give.
                errno = EACCES;
                return nullptr;
            }
            return owner_.wrap(inner_->openChild(entry));
        }
        // Parents are wrapped as well, so a walk that climbs back up keeps counting its reads.
        std::unique_ptr<Folder> openParent() override { return owner_.wrap(inner_->openParent()); }
        dev_t device() const override { return inner_->device(); }
        ino_t inode() const override { return inner_->inode(); }

    private:
        std::unique_ptr<Folder> inner_;
        CountingCatalog &owner_;
    };

    // Wrappers keep a reference to this catalog, so the catalog must outlive every folder it hands
    // out.
    std::unique_ptr<Folder> wrap(std::unique_ptr<Folder> folder)
    {
        return folder ? std::make_unique<CountingFolder>(std::move(folder), *this) : nullptr;
    }

    platform::LinuxCatalog real_;
};

// Sizes through whatever catalog and mount table the services hold; in these tests the catalog is
// the fixture's counting one.
uint64_t sizeOf(const std::string &path)
{
    return ItemSize::of(platform::FileRef::fromPath(path), *platform::services().catalog, *platform::services().mounts);
}

class FolderSize : public ::testing::Test {
protected:
    // Members are built in order, scope before catalog, and this body runs after both, so the
    // counting catalog goes into the services that scope has set up.
    FolderSize() { platform::services().catalog = catalog; }
    ServicesScope scope;
    std::shared_ptr<CountingCatalog> catalog = std::make_shared<CountingCatalog>();
    TempTree tree;
};

} // namespace

TEST_F(FolderSize, SumsLogicalSizesOfEverythingBelow)
{
    tree.folder("empty");
    tree.sizedFile("file", 1234);
    tree.sizedFile("nested/a", 10);
    tree.sizedFile("nested/.hidden", 5);
    tree.sizedFile("nested/deeper/b", 20);
    tree.sizedFile("nested/deeper/still/c", 30);
    tree.folder("nested/deeper/empty");
    const std::string oddName = tree.sizedFile("odd/\xff\xfe-not-utf8", 7);
    tree.sizedFile("odd/\xff\xfe-folder/x", 3);

    EXPECT_EQ(sizeOf(tree.path("empty")), 0u);
    EXPECT_EQ(sizeOf(tree.path("file")), 1234u);
    // 10 + 5 + 20 + 30 = 65: the hidden file counts, and empty folders add nothing.
    EXPECT_EQ(sizeOf(tree.path("nested")), 65u);
    // The odd-named file (7) plus the file inside the odd-named folder (3) gives 10.
    EXPECT_EQ(sizeOf(tree.path("odd")), 10u);
    EXPECT_EQ(sizeOf(oddName), 7u);
    // A missing path, a path through a file and an empty path all size as 0 rather than failing.
    EXPECT_EQ(sizeOf(tree.path("missing")), 0u);
    EXPECT_EQ(sizeOf(tree.path("file/not-below-a-file")), 0u);
    EXPECT_EQ(sizeOf(""), 0u);
    EXPECT_TRUE(platform::FileRef::fromPath(tree.path("missing")).isNull());
}

// 41 entries against a batch of 40 gives one full read and one read of a single entry. Only 2
// reads are expected, so a batch shorter than the one asked for must end the folder without a
// further read.
TEST_F(FolderSize, ReadsInBatchesOfForty)
{
    for (int i = 0; i < 41; ++i)
        tree.sizedFile("many/" + std::to_string(i), 1);
    EXPECT_EQ(sizeOf(tree.path("many")), 41u);
    EXPECT_EQ(catalog->counts->reads, 2);
    EXPECT_EQ(catalog->counts->largestAsk, 40u);
}

TEST_F(FolderSize, SparseFileCountsItsLogicalSize)
{
    const std::string path = tree.path("sparse");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate gives the file a logical size of 10^9 bytes without writing any data; the expected
    // total of 10^9 + 1 shows that logical size is what counts, not space used.
    ASSERT_EQ(ftruncate(fd, 1000000000), 0);
    close(fd);
    tree.sizedFile("with-sparse/small", 1);
    // The sparse file is moved in only after sizedFile has created the with-sparse folder.
    ASSERT_EQ(rename(path.c_str(), tree.path("with-sparse/sparse").c_str()), 0);
    EXPECT_EQ(sizeOf(tree.path("with-sparse")), 1000000001u);
}

TEST_F(FolderSize, LinksCountAsLinks)
{
    tree.sizedFile("large/big", 100000);
    const std::string target = tree.path("large");
    const std::string link = tree.link("item-link", target);
    tree.link("holder/inner-link", target);
    tree.sizedFile("holder/own", 3);

    // A link's size is the length of the target path it stores; the 100000-byte folder behind it
    // is never followed.
    EXPECT_EQ(sizeOf(link), target.size()) << "a link is sized as the link";
    EXPECT_EQ(sizeOf(tree.path("holder")), 3u + target.size());
}

TEST_F(FolderSize, AFolderThatCannotBeOpenedAddsNothingAndIsLogged)
{
    tree.sizedFile("top/readable/a", 4);
    tree.sizedFile("top/locked/b", 1000);
    catalog->locked = {"locked"};
    // The locked folder's 1000 bytes are left out, and one line records that the total for top is
    // incomplete.
    EXPECT_EQ(sizeOf(tree.path("top")), 4u);
    EXPECT_EQ(
        scope.log->lines().filter("Size of " + QString::fromStdString(tree.path("top")) + " is incomplete").size(), 1);
    EXPECT_EQ(sizeOf(tree.path("top/readable")), 4u);
    // Still one line in total: sizing the readable folder added none.
    EXPECT_EQ(scope.log->lines().size(), 1) << "a complete size logs nothing";
}

TEST_F(FolderSize, AFileWithSeveralNamesCountsOnce)
{
    const std::string first = tree.sizedFile("top/a/first", 1000);
    tree.folder("top/b");
    ASSERT_EQ(::link(first.c_str(), tree.path("top/b/second").c_str()), 0);
    ASSERT_EQ(::link(first.c_str(), tree.path("top/third").c_str()), 0);
    tree.sizedFile("top/other", 1);
    // Three names for one 1000-byte file, plus the 1-byte file, give 1001.
    EXPECT_EQ(sizeOf(tree.path("top")), 1001u);
}

TEST_F(FolderSize, SkipsPseudoFileSystemsAndCountsAFolderReachedTwiceOnce)
{
    tree.sizedFile("top/data/f", 500);
    const std::string pseudo = tree.folder("top/pseudo");
    WalkHazards hazards(pseudo, tree.path("top/data"), tree.folder("top/sub/again"), 7000);
    if (!hazards.ready())
        GTEST_SKIP() << hazards.refusal();
    // 7500 = 500 in data + 7000 from the hazard mount; the data folder, reached a second time
    // through sub/again, still counts once.
    EXPECT_EQ(sizeOf(tree.path("top")), 7500u) << "a tmpfs is a folder like any other";

    hazards.declarePseudo();
    // Once declared pseudo, the 7000 bytes are skipped, leaving data's 500.
    EXPECT_EQ(sizeOf(tree.path("top")), 500u);
    EXPECT_EQ(sizeOf(pseudo), 0u);
}

TEST_F(FolderSize, AHundredThousandNestedFoldersAreSizedInFull)
{
    // A memory file system with room for 200000 inodes holds the 100000-folder chain.
    const auto memory = ScopedMount::tmpfs(tree.root(), "size=256m,nr_inodes=200000");
    if (!memory)
        GTEST_SKIP() << "no memory file system may be mounted here; a disk makes 100,000 nested folders far too slow";
    ASSERT_TRUE(makeChain(tree.folder("deep"), 100000, "d", "far", std::string(12, 'f')));
    tree.sizedFile("deep/d/d/near", 30);
    // 42 = 30 for near plus 12 for the 12-byte file at the far end of the chain. An empty log
    // shows the deep chain was walked to its end, not cut short.
    EXPECT_EQ(ItemSize::of(platform::FileRef::fromPath(tree.path("deep")), *catalog, *platform::services().mounts),
              42u);
    EXPECT_TRUE(scope.log->lines().isEmpty()) << "nothing was left unread";
}

TEST_F(FolderSize, SplitOverThreadsGivesTheSingleThreadTotal)
{
    // Folders in several layers, every file with a second name in another branch and some
    // with a third: whichever thread meets a name first, each file counts once.
    uint64_t expected = 0;
    for (int d = 0; d < 5; ++d)
        tree.folder("top/d" + std::to_string(d));
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 12; ++j) {
            // Sizes are distinct per file: i = 3, j = 4 gives 305, named 3-4 in top/d3/e3, with a
            // second name in top/links0 and, since j % 4 == 0, a third in top/d4.
            const uint64_t size = 1 + uint64_t(i) * 100 + uint64_t(j);
            const std::string name = std::to_string(i) + "-" + std::to_string(j);
            const std::string first =
                tree.sizedFile("top/d" + std::to_string(i % 5) + "/e" + std::to_string(i) + "/" + name, size);
            tree.folder("top/links" + std::to_string(i % 3));
            ASSERT_EQ(::link(first.c_str(), tree.path("top/links" + std::to_string(i % 3) + "/" + name).c_str()), 0);
            if (j % 4 == 0) {
                ASSERT_EQ(::link(first.c_str(), tree.path("top/d" + std::to_string((i + 1) % 5) + "/" + name).c_str()),
                          0);
            }
            // Each file is added once, however many names it has.
            expected += size;
        }
    }
    const std::string top = tree.path("top");
    // Ten runs vary which thread meets each name first. The forked child that follows pins itself
    // to one processor and exits 2 if it cannot, 1 if the total differs and 0 if it matches.
    for (int run = 0; run < 10; ++run)
        ASSERT_EQ(sizeOf(top), expected) << "run " << run;
    // One processor: the same walk on the calling thread alone.
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0)
                std::_Exit(2);
            std::_Exit(sizeOf(top) == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

#include "platform/ParallelWalk.h"

#include "support/FakeCatalog.h"
#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using platform::Catalog;
using platform::ParallelWalk;

namespace {

// Sizes folders the way the Large File scan does: a folder's total is its files and its
// finished sub-folders, handed to its father when it is done.
class Sizer : private ParallelWalk::Visitor {
public:
    // Without `openFolders`, the walk's own budget.
    explicit Sizer(std::optional<size_t> openFolders = {}) : walk_(*this, {}, seen_)
    {
        if (openFolders)
            walk_.setOpenFolders(*openFolders);
    }
    // The total of everything below `top`.
    uint64_t size(std::unique_ptr<Catalog::Folder> top, unsigned width)
    {
        seen_.insert({top->device(), top->inode()});
        walk_.add(std::move(top), std::make_unique<Sized>());
        walk_.run(width);
        return rootTotal_;
    }
    std::vector<int> errors() const
    {
        std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    struct Sized : ParallelWalk::Folder {
        std::atomic<uint64_t> total{0};
    };

    size_t batchSize(size_t) const override { return 40; }
    void listed(ParallelWalk::Folder &folder, std::vector<Catalog::Entry> &batch,
                std::vector<ParallelWalk::Found> &found) override
    {
        for (Catalog::Entry &entry : batch) {
            if (entry.isDirectory())
                found.push_back({std::make_unique<Sized>(), std::move(entry)});
            else
                static_cast<Sized &>(folder).total += walk_.sizeToCount(entry);
        }
    }
    void unread(ParallelWalk::Folder &, int error) override
    {
        std::lock_guard lock(mutex_);
        errors_.push_back(error);
    }
    void finished(ParallelWalk::Folder &folder) override
    {
        const Sized &sized = static_cast<Sized &>(folder);
        if (folder.father)
            static_cast<Sized *>(folder.father)->total += sized.total;
        else
            rootTotal_ = sized.total.load();
    }

    platform::IdentitySet seen_;
    ParallelWalk walk_;
    std::atomic<uint64_t> rootTotal_{0};
    mutable std::mutex mutex_;
    std::vector<int> errors_;
};

// A catalog that counts the folders open through it at once.
class CountingCatalog : public Catalog {
public:
    explicit CountingCatalog(Catalog &inner) : inner_(inner) {}

    std::unique_ptr<Folder> open(const std::string &path, bool followLink) override
    {
        return wrap(inner_.open(path, followLink));
    }
    bool stat(const std::string &path, Entry &entry, bool followLink) override
    {
        return inner_.stat(path, entry, followLink);
    }
    std::string readLink(const std::string &path) override { return inner_.readLink(path); }
    size_t peak() const { return peak_; }

private:
    class Counted : public Folder {
    public:
        Counted(std::unique_ptr<Folder> inner, CountingCatalog &catalog) : inner_(std::move(inner)), catalog_(catalog)
        {
            const size_t now = ++catalog_.open_;
            size_t peak = catalog_.peak_;
            while (now > peak && !catalog_.peak_.compare_exchange_weak(peak, now)) {
            }
        }
        ~Counted() override { --catalog_.open_; }
        int read(std::vector<Entry> &batch, size_t max) override { return inner_->read(batch, max); }
        std::unique_ptr<Folder> openChild(const Entry &entry) override
        {
            return catalog_.wrap(inner_->openChild(entry));
        }
        std::unique_ptr<Folder> openParent() override { return catalog_.wrap(inner_->openParent()); }
        dev_t device() const override { return inner_->device(); }
        ino_t inode() const override { return inner_->inode(); }

    private:
        std::unique_ptr<Folder> inner_;
        CountingCatalog &catalog_;
    };

    std::unique_ptr<Folder> wrap(std::unique_ptr<Folder> folder)
    {
        return folder ? std::make_unique<Counted>(std::move(folder), *this) : nullptr;
    }

    Catalog &inner_;
    std::atomic<size_t> open_{0};
    std::atomic<size_t> peak_{0};
};

// `depth` nested folders "a" below `top`, each (top included) also holding a folder "b" with
// a file of one byte: a walk that goes down the chain first leaves a "b" for later at every
// level. Made with descriptors, as the paths grow long.
bool makeLadder(const std::string &top, int depth)
{
    int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level <= depth && at >= 0; ++level) {
        bool made = mkdirat(at, "b", 0755) == 0;
        const int b = made ? openat(at, "b", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        const int file = b >= 0 ? openat(b, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) : -1;
        made = file >= 0 && write(file, "x", 1) == 1;
        if (file >= 0)
            close(file);
        if (b >= 0)
            close(b);
        const int next = made && level < depth && mkdirat(at, "a", 0755) == 0
                             ? openat(at, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        close(at);
        if (!made)
            return false;
        at = next;
    }
    if (at >= 0)
        close(at);
    return true;
}

} // namespace

TEST(ParallelWalk, AFolderLeftForLaterAtEveryLevelKeepsTheOpenFoldersWithinTheBudget)
{
    TempTree tree;
    const std::string top = tree.folder("top");
    constexpr int depth = 400;
    ASSERT_TRUE(makeLadder(top, depth));
    FakeCatalog sorted(true); // "a" before "b": down the chain first
    for (const unsigned width : {1u, 4u}) {
        CountingCatalog catalog(sorted);
        Sizer sizer(8);
        EXPECT_EQ(sizer.size(catalog.open(top, false), width), uint64_t(depth + 1)) << width << " threads";
        EXPECT_TRUE(sizer.errors().empty());
        // Without the budget every level would stay open: 400 at once.
        EXPECT_LE(catalog.peak(), 8u + width * 6u) << width << " threads";
    }
}

TEST(ParallelWalk, AFolderMovedAwayWhileGivenUpIsNotReachedThroughItsNewPlace)
{
    TempTree tree;
    const std::string top = tree.folder("top");
    constexpr int depth = 12;
    ASSERT_TRUE(makeLadder(top, depth));
    tree.sizedFile("elsewhere/b/secret", 1000); // what a "b" found through the wrong ".." would hold
    FakeCatalog sorted(true);
    int chainOpened = 0;
    sorted.onOpen = [&](const std::string &name) {
        // Near the bottom, the fourth level, given up long ago, moves to another folder: from
        // below, ".." of it is no longer the third.
        if (name == "a" && ++chainOpened == depth - 1)
            std::filesystem::rename(top + "/a/a/a", tree.path("elsewhere/a"));
    };
    Sizer sizer(0); // depth first from the top
    EXPECT_EQ(sizer.size(sorted.open(top, false), 1), uint64_t(depth + 1 - 3))
        << "the moved levels are still the folders entered; the three above are out of reach";
    EXPECT_EQ(sizer.errors(), (std::vector<int>{ESTALE, ESTALE, ESTALE}));
}

TEST(ParallelWalk, ALadderDeeperThanTheDescriptorLimitIsSizedInFull)
{
    TempTree tree;
    const std::string top = tree.folder("top");
    constexpr int depth = 300;
    ASSERT_TRUE(makeLadder(top, depth));
    const int code = inChild([&] {
        const rlimit limit{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 200;
        FakeCatalog sorted(true); // down the chain first, whatever order the disk lists it in
        Sizer sizer;              // the budget the limit gives
        // One thread: no other takes up the folders left for later while it goes down.
        const uint64_t total = sizer.size(sorted.open(top, false), 1);
        std::fprintf(stderr, "total %llu, %zu folders unread\n", static_cast<unsigned long long>(total),
                     sizer.errors().size());
        return total == uint64_t(depth) + 1 && sizer.errors().empty() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

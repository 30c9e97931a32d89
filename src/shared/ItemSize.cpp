#include "shared/ItemSize.h"

#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/ParallelWalk.h"

#include <atomic>
#include <memory>

namespace {

// Sizes one folder with the global queue's threads (a platform::ParallelWalk). The sum does
// not depend on who counts what: a file with several names, and a folder reached twice (a
// bind mount), count once whichever name is met first.
class FolderSizer : private platform::ParallelWalk::Visitor {
public:
    static constexpr size_t kBatch = 40;

    // `seen` holds what counted already: files with several names and folders.
    FolderSizer(const platform::PseudoFileSystems &pseudo, platform::IdentitySet &seen) : walk_(*this, pseudo, seen) {}

    uint64_t size(std::unique_ptr<platform::Catalog::Folder> top)
    {
        walk_.add(std::move(top), std::make_unique<platform::ParallelWalk::Folder>());
        walk_.run(platform::Dispatch::processorCount());
        return total_;
    }

    // errno of the first folder below that could not be read, 0 when all were.
    int unread() const { return unread_; }

private:
    size_t batchSize(size_t) const override { return kBatch; }

    void listed(platform::ParallelWalk::Folder &, std::vector<platform::Catalog::Entry> &batch,
                std::vector<platform::ParallelWalk::Found> &found) override
    {
        uint64_t files = 0;
        for (platform::Catalog::Entry &entry : batch) {
            if (entry.isDirectory())
                found.push_back({std::make_unique<platform::ParallelWalk::Folder>(), std::move(entry)});
            else
                files += walk_.sizeToCount(entry);
        }
        total_.fetch_add(files, std::memory_order_relaxed);
    }

    void unread(platform::ParallelWalk::Folder &, int error) override
    {
        int none = 0;
        unread_.compare_exchange_strong(none, error);
    }

    void finished(platform::ParallelWalk::Folder &) override {}

    platform::ParallelWalk walk_;
    std::atomic<uint64_t> total_{0};
    std::atomic<int> unread_{0};
};

} // namespace

uint64_t ItemSize::of(const platform::FileRef &ref, platform::Catalog &catalog, const platform::MountTable &mounts)
{
    platform::IdentitySet counted;
    return of(ref, catalog, mounts, counted);
}

uint64_t ItemSize::of(const platform::FileRef &ref, platform::Catalog &catalog, const platform::MountTable &mounts,
                      platform::IdentitySet &counted)
{
    if (ref.isNull())
        return 0;
    if (!ref.entry.isDirectory())
        return ref.entry.links <= 1 || counted.insert({ref.entry.device, ref.entry.inode}).second ? ref.entry.size : 0;

    const platform::PseudoFileSystems pseudo(mounts);
    auto top = catalog.open(ref.path);
    if (!top || pseudo.contains(top->device()) || !counted.insert({top->device(), top->inode()}).second)
        return 0;
    FolderSizer sizer(pseudo, counted);
    const uint64_t total = sizer.size(std::move(top));
    if (const int unread = sizer.unread())
        platform::log(QStringLiteral("Size of %1 is incomplete: a folder below could not be read (%2)")
                          .arg(platform::displayPath(ref.path), platform::errnoText(unread)));
    return total;
}

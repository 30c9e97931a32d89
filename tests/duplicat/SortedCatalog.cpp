/*
 * Wraps each folder the real catalog opens in a `SortedFolder` that reads all its entries at once
 * and hands them out in name order. It reports each opened path or sub-folder name to `onOpen`.
 * Sub-folders opened through a wrapper are wrapped too, so the order holds at every depth.
 */
#include "SortedCatalog.h"

#include <algorithm>

namespace {

class SortedFolder : public platform::Catalog::Folder {
public:
    SortedFolder(std::unique_ptr<Folder> inner, const std::function<void(const std::string &)> &onOpen)
        : inner_(std::move(inner)), onOpen_(onOpen)
    {
        std::vector<platform::Catalog::Entry> batch;
        // The inner folder appends up to 256 entries per call; the loop drains it until a call
        // returns 0 or less.
        while (inner_->read(batch, 256) > 0) {
        }
        std::sort(batch.begin(), batch.end(), [](auto &a, auto &b) { return a.name < b.name; });
        entries_ = std::move(batch);
    }

    int read(std::vector<platform::Catalog::Entry> &batch, size_t max) override
    {
        int n = 0;
        // Appends at most `max` entries after the last one handed out and returns how many;
        // returns 0 once all are given.
        for (; next_ < entries_.size() && size_t(n) < max; ++n)
            batch.push_back(entries_[next_++]);
        return n;
    }

    std::unique_ptr<Folder> openChild(const platform::Catalog::Entry &entry) override
    {
        if (onOpen_)
            onOpen_(entry.name);
        auto child = inner_->openChild(entry);
        // A null child from the real catalog passes through as null.
        return child ? std::make_unique<SortedFolder>(std::move(child), onOpen_) : nullptr;
    }

    dev_t device() const override { return inner_->device(); }
    ino_t inode() const override { return inner_->inode(); }

private:
    std::unique_ptr<Folder> inner_;
    // A reference to the catalog's `onOpen`, so a later change reaches folders already open; the
    // catalog must outlive its folders.
    const std::function<void(const std::string &)> &onOpen_;
    std::vector<platform::Catalog::Entry> entries_;
    size_t next_ = 0;
};

} // namespace

std::unique_ptr<platform::Catalog::Folder> SortedCatalog::open(const std::string &path, bool followLink)
{
    if (onOpen)
        onOpen(path);
    auto folder = real_.open(path, followLink);
    return folder ? std::make_unique<SortedFolder>(std::move(folder), onOpen) : nullptr;
}

bool SortedCatalog::stat(const std::string &path, Entry &entry, bool followLink)
{
    return real_.stat(path, entry, followLink);
}

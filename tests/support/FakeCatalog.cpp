/*
 * Implements the in-memory catalog and a wrapper that sorts disk folders. Items live in one map
 * keyed by full path, and each folder keeps its children's names in the order they were added.
 * MemoryFolder reads those names in batches through its friend access to the map. open decides,
 * path by path, between memory, the disk through SortedFolder, or an errno. ReadLatch can serve as
 * the beforeRead hook, parking one folder's read until the test releases it.
 */
#include "support/FakeCatalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>

namespace {

// A disk folder with its entries in name order.
class SortedFolder : public platform::Catalog::Folder {
public:
    SortedFolder(std::unique_ptr<Folder> inner, const std::function<void(const std::string &)> &onOpen)
        : inner_(std::move(inner)), onOpen_(onOpen)
    {
        std::vector<platform::Catalog::Entry> batch;
        // The whole disk folder is drained up front in batches of 256. Any result that is not
        // above zero, an error included, ends the loop. The entries are then sorted by name, so
        // listing order does not depend on the file system.
        while (inner_->read(batch, 256) > 0) {
        }
        std::sort(batch.begin(), batch.end(), [](auto &a, auto &b) { return a.name < b.name; });
        entries_ = std::move(batch);
    }

    int read(std::vector<platform::Catalog::Entry> &batch, size_t max) override
    {
        int n = 0;
        for (; next_ < entries_.size() && size_t(n) < max; ++n)
            batch.push_back(entries_[next_++]);
        return n;
    }

    std::unique_ptr<Folder> openChild(const platform::Catalog::Entry &entry) override
    {
        // The hook sees only the child's name here, not a full path.
        if (onOpen_)
            onOpen_(entry.name);
        auto child = inner_->openChild(entry);
        return child ? std::make_unique<SortedFolder>(std::move(child), onOpen_) : nullptr;
    }

    std::unique_ptr<Folder> openParent() override
    {
        auto parent = inner_->openParent();
        return parent ? std::make_unique<SortedFolder>(std::move(parent), onOpen_) : nullptr;
    }

    dev_t device() const override { return inner_->device(); }
    ino_t inode() const override { return inner_->inode(); }

private:
    std::unique_ptr<Folder> inner_;
    const std::function<void(const std::string &)> &onOpen_;
    std::vector<platform::Catalog::Entry> entries_;
    size_t next_ = 0;
};

} // namespace

class MemoryFolder : public platform::Catalog::Folder {
public:
    MemoryFolder(FakeCatalog &catalog, std::string path, ino_t inode)
        : catalog_(catalog), path_(std::move(path)), inode_(inode)
    {
    }

    int read(std::vector<platform::Catalog::Entry> &batch, size_t max) override
    {
        if (catalog_.beforeRead)
            catalog_.beforeRead(path_);
        const auto &names = catalog_.items_.at(path_).names;
        int count = 0;
        while (next_ < names.size() && static_cast<size_t>(count) < max) {
            // Children are listed in the order they were added to the parent, each with an entry
            // built from its item.
            const std::string child = path_ + '/' + names[next_++];
            batch.push_back(catalog_.entryOf(child, catalog_.items_.at(child)));
            ++count;
        }
        return count;
    }

    std::unique_ptr<Folder> openChild(const platform::Catalog::Entry &entry) override
    {
        // Children are opened without following links, so a child that is a link in memory is
        // refused with ENOTDIR.
        return catalog_.open(path_ + '/' + entry.name, false);
    }

    std::unique_ptr<Folder> openParent() override
    {
        const size_t slash = path_.find_last_of('/');
        // For /mem/a the parent is /mem. A path with only a leading slash, such as /mem, gives the
        // root /.
        return catalog_.open(slash == 0 || slash == std::string::npos ? std::string("/") : path_.substr(0, slash),
                             false);
    }

    dev_t device() const override { return catalog_.items_.at(path_).device; }
    ino_t inode() const override { return inode_; }

private:
    FakeCatalog &catalog_;
    std::string path_;
    ino_t inode_;
    size_t next_ = 0;
};

void FakeCatalog::add(const std::string &path, Item item)
{
    const size_t slash = path.find_last_of('/');
    // A slash at position 0 marks a top-level path such as /mem, which gets no parent and keeps
    // device 1.
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        // A missing parent is first added as a folder, recursively. Adding /mem/a/b to an empty
        // catalog creates /mem (inode 1), then /mem/a (inode 2), then the new item (inode 3).
        if (!items_.count(parent))
            folder(parent);
        items_[parent].names.push_back(path.substr(slash + 1));
        // The device is inherited from the parent, so only items added after mountPoint report its
        // device.
        item.device = items_[parent].device;
    }
    item.inode = nextInode_++;
    items_[path] = std::move(item);
}

void FakeCatalog::mountPoint(const std::string &path, dev_t device)
{
    folder(path);
    // Set after folder() so that the mount point itself reports the device; items already below it
    // keep theirs.
    items_[path].device = device;
}

void FakeCatalog::file(const std::string &path, uint64_t size)
{
    Item item;
    item.mode = S_IFREG | 0644;
    item.size = size;
    add(path, item);
}

void FakeCatalog::folder(const std::string &path)
{
    Item item;
    item.mode = S_IFDIR | 0755;
    add(path, item);
}

void FakeCatalog::link(const std::string &path, const std::string &target)
{
    Item item;
    item.mode = S_IFLNK | 0777;
    item.size = target.size();
    item.target = target;
    add(path, item);
}

void FakeCatalog::locked(const std::string &path)
{
    folder(path);
    items_[path].locked = true;
}

const FakeCatalog::Item *FakeCatalog::find(const std::string &path, bool followLink) const
{
    auto found = items_.find(path);
    // Follows a link's target at most eight times; after that the item reached is returned even if
    // it is still a link.
    for (int hops = 0; found != items_.end() && followLink && S_ISLNK(found->second.mode) && hops < 8; ++hops)
        found = items_.find(found->second.target);
    return found == items_.end() ? nullptr : &found->second;
}

platform::Catalog::Entry FakeCatalog::entryOf(const std::string &path, const Item &item) const
{
    Entry entry;
    entry.name = path.substr(path.find_last_of('/') + 1);
    entry.mode = item.mode;
    entry.size = S_ISDIR(item.mode) ? 0 : item.size;
    entry.device = item.device;
    entry.inode = item.inode;
    return entry;
}

std::unique_ptr<platform::Catalog::Folder> FakeCatalog::open(const std::string &path, bool followLink)
{
    const Item *item = find(path, followLink);
    // Only paths the memory lacks fall through to the disk, so a memory item hides a disk entry at
    // the same path.
    if (!item && readsDisk_) {
        if (onOpen)
            onOpen(path);
        auto folder = disk_.open(path, followLink);
        return folder ? std::make_unique<SortedFolder>(std::move(folder), onOpen) : nullptr;
    }
    if (!item || !S_ISDIR(item->mode) || item->locked) {
        // ENOTDIR is set only for an existing, unlocked item that is not a folder. A locked
        // folder, or a missing path while the disk is not read, gives EACCES.
        errno = item && !item->locked ? ENOTDIR : EACCES;
        return nullptr;
    }
    std::string real = path;
    // The folder is kept under the link's final target path, so its children and its parent are
    // resolved from there.
    if (followLink)
        for (auto found = items_.find(real); S_ISLNK(found->second.mode); found = items_.find(real))
            real = found->second.target;
    return std::make_unique<MemoryFolder>(*this, real, item->inode);
}

bool FakeCatalog::stat(const std::string &path, Entry &entry, bool followLink)
{
    const Item *item = find(path, followLink);
    if (!item)
        return readsDisk_ && disk_.stat(path, entry, followLink);
    entry = entryOf(path, *item);
    return true;
}

void ReadLatch::operator()(const std::string &path)
{
    if (path != folder_)
        return;
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.notify_all();
    // Once open_ is set it stays set, so every later read of the latched folder goes straight on.
    changed_.wait(lock, [this] { return open_; });
}

bool ReadLatch::waitUntilHeld()
{
    std::unique_lock lock(mutex_);
    // Returns false if no read reached the latch within two seconds.
    return changed_.wait_for(lock, std::chrono::seconds(2), [this] { return held_; });
}

void ReadLatch::open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

std::string FakeCatalog::readLink(const std::string &path)
{
    if (const Item *item = find(path, false))
        return item->target;
    return readsDisk_ ? disk_.readLink(path) : std::string();
}

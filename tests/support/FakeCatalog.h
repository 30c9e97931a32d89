#pragma once

#include "platform/Catalog.h"
#include "platform/Services.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The catalog double. It holds an in-memory tree, for tests that need exact shapes or want
// to hold a scan at a chosen read (paths are "/" joined, the root folder is "/mem" by habit).
// With `readsDisk`, what the memory does not hold is read from the disk, each folder's
// entries in name order, so that list order is the same on every file system.
class FakeCatalog : public platform::Catalog {
public:
    explicit FakeCatalog(bool readsDisk = false) : readsDisk_(readsDisk) {}

    // Adds a file (with its size), a folder or a link along with its missing parents.
    void file(const std::string &path, uint64_t size);
    void folder(const std::string &path);
    void link(const std::string &path, const std::string &target);
    // A folder that is listed but cannot be opened.
    void locked(const std::string &path);
    // A folder that is the root of another file system: it and what is added below it report
    // `device` (every other item reports device 1).
    void mountPoint(const std::string &path, dev_t device);

    // Called before every batch read of a memory folder with its path; may block (a latch).
    std::function<void(const std::string &)> beforeRead;
    // Sees the path of every disk folder opened by path and the name of every disk
    // sub-folder opened.
    std::function<void(const std::string &)> onOpen;

    std::unique_ptr<Folder> open(const std::string &path, bool followLink = false) override;
    bool stat(const std::string &path, Entry &entry, bool followLink = false) override;

private:
    struct Item {
        mode_t mode = 0;
        uint64_t size = 0;
        std::string target;
        bool locked = false;
        ino_t inode = 0;
        dev_t device = 1;
        std::vector<std::string> names; // of a folder, in listing order
    };
    friend class MemoryFolder;

    void add(const std::string &path, Item item);
    const Item *find(const std::string &path, bool followLink) const;
    Entry entryOf(const std::string &path, const Item &item) const;

    bool readsDisk_;
    platform::LinuxCatalog disk_;
    std::map<std::string, Item> items_;
    ino_t nextInode_ = 1;
};

// Installs a FakeCatalog that reads the disk in name order, and puts the catalog before it back.
struct SortedCatalogScope {
    SortedCatalogScope() : previous(platform::services().catalog) { platform::services().catalog = catalog; }
    ~SortedCatalogScope() { platform::services().catalog = previous; }
    std::shared_ptr<FakeCatalog> catalog = std::make_shared<FakeCatalog>(true);
    std::shared_ptr<platform::Catalog> previous;
};

// A latch for a scan: the read of `folder` waits until the test opens it.
class ReadLatch {
public:
    explicit ReadLatch(std::string folder) : folder_(std::move(folder)) {}
    void operator()(const std::string &path);
    // Waits (up to two seconds) until the scan is held at the latch.
    bool waitUntilHeld();
    void open();

private:
    std::string folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

#pragma once

#include "platform/Catalog.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A catalog over an in-memory tree, for tests that need exact shapes or want to hold a scan
// at a chosen read. Paths are "/" joined; the root folder is "/mem".
class MemoryCatalog : public platform::Catalog {
public:
    // Adds a file (with its size), a folder or a link along with its missing parents.
    void file(const std::string &path, uint64_t size);
    void folder(const std::string &path);
    void link(const std::string &path, const std::string &target);
    // A folder that is listed but cannot be opened.
    void locked(const std::string &path);

    // Called before every batch read with the folder's path; may block (a latch).
    std::function<void(const std::string &)> beforeRead;

    std::unique_ptr<Folder> open(const std::string &path, bool followLink = false) override;
    bool stat(const std::string &path, Entry &entry, bool followLink = false) override;
    std::string readLink(const std::string &path) override;

private:
    struct Item {
        mode_t mode = 0;
        uint64_t size = 0;
        std::string target;
        bool locked = false;
        ino_t inode = 0;
        std::vector<std::string> names; // of a folder, in listing order
    };
    friend class MemoryFolder;

    void add(const std::string &path, Item item);
    const Item *find(const std::string &path, bool followLink) const;
    Entry entryOf(const std::string &path, const Item &item) const;

    std::map<std::string, Item> items_;
    ino_t nextInode_ = 1;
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

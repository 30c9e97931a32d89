#pragma once

#include "duplicates/DuplicateCleanerDeps.h"

#include "platform/Catalog.h"
#include "platform/MountTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

// The files a listing found, kept compact for the hundreds of thousands a home holds: each
// folder and each name is stored once, a file's path is put together when asked.
class FileList {
public:
    struct Folder {
        uint32_t parent; // the chosen folder, index 0, is its own
        uint32_t name;   // offset of its NUL-terminated name
        uint32_t length; // of the name: a path is put together for every file opened
    };
    struct File {
        uint64_t size;
        dev_t device;
        ino_t inode;
        int64_t modified; // nanoseconds since the epoch
        int64_t changed;  // last status change, nanoseconds since the epoch
        uint32_t name;
        uint32_t folder;
    };
    // Names beyond this many bytes in all (some hundred million files) are not taken.
    static constexpr size_t kMostNameBytes = UINT32_MAX;

    // Starts a list below the chosen folder.
    void reset(std::string top);
    const std::string &top() const { return top_; }
    // Who the chosen folder was when it was listed.
    void setTopIdentity(dev_t device, ino_t inode)
    {
        topDevice_ = device;
        topInode_ = inode;
    }
    dev_t topDevice() const { return topDevice_; }
    ino_t topInode() const { return topInode_; }
    size_t size() const { return files_.size(); }
    bool empty() const { return files_.empty(); }
    const File &operator[](size_t i) const { return files_[i]; }

    // False, and nothing added, once the names are full.
    bool addFolder(uint32_t parent, const std::string &name, uint32_t &index);
    // Adds `file` (its `name` field set here) named `name`.
    bool addFile(File file, const char *name);
    // Keeps the files whose `drop` is 0, in order.
    void keepUnless(const std::vector<char> &drop);
    // Puts the files in another order: the one at `order[i]` becomes the i-th; as many as
    // there are files.
    void reorder(std::vector<uint32_t> order);
    void truncate(size_t files);

    const char *name(const File &file) const { return names_.data() + file.name; }
    // The path below the chosen folder, and the whole path.
    std::string relativePath(const File &file) const;
    std::string path(const File &file) const;
    // A folder's own name ("" for the chosen folder), and its path below the chosen folder.
    const char *folderName(uint32_t folder) const { return names_.data() + folders_[folder].name; }
    std::string relativeFolderPath(uint32_t folder) const;

private:
    // The folder's path below the chosen folder, and `leaf` below that when there is one.
    std::string pathBelow(uint32_t folder, std::string_view leaf) const;

    std::string top_;
    dev_t topDevice_ = 0;
    ino_t topInode_ = 0;
    std::vector<Folder> folders_;
    std::vector<File> files_;
    std::string names_;
};

// Lists a chosen folder for the duplicate search: the regular files to compare and, each
// once, the application bundles (folders named *.app), whose contents are compared as
// wholes and never listed as files. Several threads list at once; the lists come out as a
// one-thread walk would make them: a folder's entries in the order the folder gives them,
// with what a sub-folder holds right where the sub-folder was met. Runs on one worker; stop
// and the current folder may be used from another thread.
class FileLister {
public:
    explicit FileLister(const DuplicateCleanerDeps &deps = {});
    ~FileLister();

    // Lists into `files` (started afresh) the files larger than `limit`, and appends the bundle
    // paths found below `path`. False when the chosen folder cannot be listed; true also
    // after a stop, which leaves both lists as they were before the call.
    bool getListAtPath(const std::string &path, FileList &files, std::vector<std::string> &bundles, uint64_t limit);
    void stopSearch();
    // The folder being listed now.
    std::string currentPath() const;

    void setSearchHiddenFiles(bool search) { searchHiddenFiles_ = search; }
    void setSearchSystemFolders(bool search) { searchSystemFolders_ = search; }
    // How many threads list at once; by default as many as the process may run on.
    void setThreads(unsigned threads) { threads_ = threads; }

    // A path any of whose components begins with ".".
    static bool isHiddenPath(const std::string &path);
    // The leading components of the path up to the first one named *.app (any letter case);
    // empty when there is none.
    static std::string bundlePathOf(const std::string &path);
    // A top-level folder that is not searched when the chosen folder is "/" and system
    // folders are left out.
    static bool isSystemFolderName(const std::string &name);

private:
    struct Gathered;
    class Gatherer;

    // What one listing has taken so far.
    struct Listing {
        FileList &files;
        std::vector<std::string> &bundles;
        std::unordered_set<std::string> bundlePaths;
        platform::IdentitySet bundleIds;
        size_t firstBundle = bundles.size();
        bool full = false;
    };

    // Puts the list in walk order and takes the bundles in it, freeing what the walk noted as
    // it goes. False when the chosen folder itself could not be read.
    bool takeInWalkOrder(std::unique_ptr<Gathered> top, Listing &listing);
    void takeBundle(std::string bundle, Listing &listing);
    void setCurrentPath(const std::string &path);
    // Logs, once, that the list can take no more.
    void full(Listing &listing);
    bool stopped() const { return stopSearch_.load(std::memory_order_relaxed); }

    std::atomic<bool> stopSearch_{false};
    bool searchHiddenFiles_ = true;
    bool searchSystemFolders_ = true;
    unsigned threads_;
    std::shared_ptr<platform::Catalog> manager_;
    std::shared_ptr<platform::MountTable> mounts_;
    mutable std::mutex pathMutex_;
    std::string currentPath_;
};

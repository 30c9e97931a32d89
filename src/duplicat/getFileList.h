#pragma once

#include "duplicat/fileAttrbItem.h"
#include "platform/Catalog.h"
#include "platform/MountTable.h"

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <utility>

// Lists a chosen folder for the duplicate search: the regular files to compare and, each
// once, the application bundles (folders named *.app), whose contents are compared as
// wholes and never listed as files. Runs on one worker; stop and the current folder may be
// used from another thread.
class getFileList {
public:
    getFileList();

    // Appends files larger than `limit` and the bundle paths found below `path`. False when
    // the chosen folder cannot be listed; true also after a stop.
    bool getListAtPath(const std::string &path, std::vector<FileItemPtr> &files,
                       std::vector<std::string> &bundles, uint64_t limit);
    void stopSearch();
    // The folder being listed now.
    std::string currentPath() const;

    void setM_bSearchHiddenFile(bool search) { m_bSearchHiddenFile = search; }
    void setM_bSearchSystemDirectory(bool search) { m_bSearchSystemDirectory = search; }

    // A path any of whose components begins with ".".
    static bool isHiddenPath(const std::string &path);
    // The leading components of the path up to the first one named *.app (any letter case);
    // empty when there is none.
    static std::string bundlePathOf(const std::string &path);
    // A top-level folder that is not searched when the chosen folder is "/" and system
    // folders are left out.
    static bool isSystemFolderName(const std::string &name);

private:
    // What one listing has taken so far.
    struct Listing {
        struct Id {
            dev_t device;
            ino_t inode;
            size_t index;
        };
        std::vector<FileItemPtr> &files;
        std::vector<std::string> &bundles;
        uint64_t limit;
        std::unordered_set<std::string> bundlePaths;
        platform::IdentitySet bundleIds;
        std::vector<Id> ids;
        size_t first;
        size_t firstBundle = bundles.size();
    };

    // Files are taken and folders walked; links and everything else are left alone.
    bool collectTop(const std::string &path);
    // Lists one entry found by the walk, or the bundle it lies in.
    void take(std::string &&path, const platform::Catalog::Entry &entry);
    void setCurrentPath(const std::string &path);
    bool entersFolder(dev_t device, ino_t inode);
    bool stopped() const { return m_bStopSearch.load(std::memory_order_relaxed); }

    std::atomic<bool> m_bStopSearch{false};
    bool m_bSearchHiddenFile = true;
    bool m_bSearchSystemDirectory = true;
    std::shared_ptr<platform::Catalog> m_Manager;
    std::shared_ptr<platform::MountTable> m_Mounts;
    platform::PseudoFileSystems pseudo_;
    mutable std::mutex pathMutex_;
    std::string m_CurrentPath;
    platform::IdentitySet visitedFolders_;
    Listing *listing_ = nullptr;
};

#pragma once

#include "duplicat/fileAttrbItem.h"
#include "platform/Catalog.h"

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
    struct Collected {
        std::string path;
        uint64_t size = 0;
        mode_t mode = 0;
        dev_t device = 0;
        ino_t inode = 0;
        int64_t modified = 0;
    };
    using Identity = std::pair<dev_t, ino_t>;
    struct IdentityHash {
        size_t operator()(const Identity &id) const { return std::hash<uint64_t>()(id.first * 1000003u ^ id.second); }
    };

    bool collectTop(const std::string &path, std::vector<Collected> &out);
    bool walk(platform::Catalog::Folder &folder, const std::string &path, dev_t device, std::vector<Collected> &out);
    void setCurrentPath(const std::string &path);
    bool entersFolder(const std::string &path, dev_t device, dev_t parentDevice, ino_t inode);
    bool stopped() const { return m_bStopSearch.load(std::memory_order_relaxed); }

    std::atomic<bool> m_bStopSearch{false};
    bool m_bSearchHiddenFile = true;
    bool m_bSearchSystemDirectory = true;
    std::shared_ptr<platform::Catalog> m_Manager;
    mutable std::mutex pathMutex_;
    std::string m_CurrentPath;
    std::unordered_set<Identity, IdentityHash> visitedFolders_;
};

#pragma once

#include "duplicates/AppRecord.h"
#include "duplicates/DuplicateCleanerDeps.h"
#include "platform/Catalog.h"

#include <atomic>
#include <mutex>

// Finds equal application bundles: the same relative names, each with the same kind, size
// and contents (compared byte for byte; a link by its target).
class DuplicateAppFinder {
public:
    explicit DuplicateAppFinder(const DuplicateCleanerDeps &deps = {});

    bool findAppInList(const std::vector<std::string> &paths, std::vector<AppGroup> &out);
    void stopSearch() { stopSearch_ = true; }
    uint32_t progress() const { return progress_.load(); }
    // The bundle being compared now.
    std::string currentSearchFile() const;

    // Fills the bundle's file list and total size; false when it cannot be listed completely.
    bool initInputAppDirectory(AppRecord &item);
    // Equal when every file of a has a file of the same relative name, size and contents in b.
    bool compareDir(AppRecord *a, AppRecord *b);

private:
    void setCurrent(const std::string &path);

    std::shared_ptr<platform::Catalog> catalog_;
    std::vector<AppItemPtr> allAppItems_;
    std::atomic<uint32_t> progress_{0};
    uint64_t appCount_ = 0;
    std::atomic<bool> stopSearch_{false};
    mutable std::mutex pathMutex_;
    std::string currentSearchFile_;
};

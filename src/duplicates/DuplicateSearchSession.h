#pragma once

#include "duplicates/AppRecord.h"
#include "duplicates/DuplicateCleanerDeps.h"
#include "duplicates/TreeNode.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class DuplicateSearch;

// What the Duplicate Cleaner page uses of the search: options, start, progress, current
// path, stop and the results. One facade serves one search; the search runs on the thread
// that starts it, the other calls may come from the main thread meanwhile.
class DuplicateSearchSession {
public:
    explicit DuplicateSearchSession(const DuplicateCleanerDeps &deps = {});
    virtual ~DuplicateSearchSession();

    void setSearchOption(bool searchHidden, bool searchSystem);
    // Runs the whole search before returning. A second start logs and does nothing.
    virtual void beginSearchAtPath(const std::string &path, uint64_t limitSize);
    virtual uint64_t getProgress();
    virtual void stopSearch();
    virtual std::string getCurrentSearchFile();

    // The All tree of the results: bundle groups, then file groups, each group's copies
    // in the engine's order with the group's first member last. False, and the place left
    // alone, when there are no results.
    virtual bool getDuplicateFiles(TreeNodePtr &root);

    // The engine of the search, once started (tests and tools read its results here).
    std::shared_ptr<DuplicateSearch> engine();

private:
    const DuplicateCleanerDeps deps_;
    std::mutex mutex_;
    std::shared_ptr<DuplicateSearch> search_;
    std::vector<FileGroup> found_;
    std::vector<AppGroup> foundApps_;
    std::string currentSearchPath_;
    bool searchHiddenFiles_ = true;
    bool searchSystemFolders_ = true;
    // A stop asked for before the engine exists reaches it when it is made.
    std::atomic<bool> stopRequested_{false};
};

#pragma once

#include "duplicates/DuplicateCleanerDeps.h"
#include "duplicates/TreeNode.h"

#include "platform/ItemRemover.h"
#include "platform/Run.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// One duplicate search at a time, on a worker of its own. A new search or a stop ends the one
// before, whose results then never arrive.
class DuplicateSearchRun : public QObject {
public:
    explicit DuplicateSearchRun(const DuplicateCleanerDeps &deps, QObject *parent = nullptr);
    ~DuplicateSearchRun() override;

    // Searches below `path`. `done` runs on the main thread with the All tree of the results
    // (null when there are none), unless this search was stopped or superseded first.
    void start(const std::string &path, std::function<void(TreeNodePtr all)> done);
    void stop();
    // The latest search, and whether the search of that generation is still the latest.
    uint64_t generation() const { return searches_.current() ? searches_.current()->generation() : 0; }
    bool isCurrent(uint64_t generation) const { return searches_.isCurrent(generation); }

    // What the latest search reports while it runs.
    uint64_t progress() const;
    std::string currentFile() const;
    // The searched folder as the latest search opened it; a deletion works below it.
    const std::optional<platform::RemovalRoot> &root() const { return root_; }

private:
    const DuplicateCleanerDeps deps_;
    std::shared_ptr<DuplicateSearchSession> session_;
    std::optional<platform::RemovalRoot> root_;
    platform::RunSlot searches_;
};

#pragma once

#include "duplicates/DuplicateCleanerDeps.h"
#include "duplicates/TreeNode.h"

#include "platform/ItemRemover.h"
#include "platform/Run.h"
#include "shared/RemovalFailures.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

// Deletes the ticked copies of a search on a worker, one at a time. A copy goes only while it
// is still what the search saw and a copy of it that stays is still there, unchanged, unless
// the user ticked every copy of its group; otherwise it stays and is reported.
class DuplicateCopyDeletion : public QObject {
public:
    explicit DuplicateCopyDeletion(DuplicateCleanerDeps::Remover remover, QObject *parent = nullptr);
    ~DuplicateCopyDeletion() override;

    // Deletes `ticked` below `root`, the folder as the search opened it. `removed` runs on the
    // main thread for each copy gone, before the next is tried; `finished` once, with what
    // stayed and why. Neither runs once this object is gone.
    void start(const std::optional<platform::RemovalRoot> &root, const std::vector<TreeNodePtr> &ticked,
               std::function<void(const TreeNodePtr &copy)> removed,
               std::function<void(const RemovalFailures &failures)> finished);

private:
    DuplicateCleanerDeps::Remover remover_;
    platform::RunSlot deletions_;
};

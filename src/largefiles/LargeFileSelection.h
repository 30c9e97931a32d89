#pragma once

#include "largefiles/LargeFileCleanerDeps.h"
#include "platform/Run.h"
#include "shared/RemovalFailures.h"

#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class FolderScan;
class FileNode;
class FileTree;

// What the LargeFileSelection tells the page model. The defaults do nothing.
class LargeFileSelectionDelegate {
public:
    virtual ~LargeFileSelectionDelegate() = default;
    virtual void reloadTreeList() {}
    // Deletion progress: integer percentage and the path in hand.
    virtual void changeProgressWithPoint(int /*percent*/, const QString & /*path*/) {}
    // Header state (0 none, 1 all, 2 some) and the number of entries Delete would remove.
    virtual void changeSelectAllButtonState(int /*state*/, int /*count*/) {}
    // Once at the end of a deletion in which some entries could not be removed, with each
    // and why; they stay in the list, ticked.
    virtual void removalFailed(const RemovalFailures & /*failures*/) {}
};

// The Large File Cleaner's working object between the page model and the file tree: starts
// and stops scans, keeps the tick states consistent and removes the ticked entries on a
// worker. Main thread only, except where a call says otherwise. Held by a shared pointer:
// a removal in progress holds it until it ends.
class LargeFileSelection : public std::enable_shared_from_this<LargeFileSelection> {
public:
    explicit LargeFileSelection(LargeFileCleanerDeps deps);
    ~LargeFileSelection();
    LargeFileSelection(const LargeFileSelection &) = delete;
    LargeFileSelection &operator=(const LargeFileSelection &) = delete;

    void setDelegate(LargeFileSelectionDelegate *delegate) { aDelegate_ = delegate; }

    // Scans the tree's folder into the tree. A previous scan is stopped and dropped.
    void enumerateRootFileNodes(std::shared_ptr<FileTree> tree);
    void stopScan();
    float getProgress() const;

    // Ticks or unticks the node and passes the state down through expanded folders.
    void changeSelectWithNode(FileNode &node, bool select);
    // Brings the fathers of the node and the header up to date.
    void changeFatherNodeSelectStateWithFileNode(FileNode &node);
    void changeSelectAllButtonState();
    void selectAllFileNode(bool select);
    void reloadTree();
    // Shows the entry selected in the file manager.
    void openFileWithFileNode(const FileNode &node);

    // What Delete removes: every ticked node whose father is not ticked (a ticked folder goes
    // whole), depth first in list order. Expects the tree's lock to be held.
    static std::vector<FileNode *> tickedForRemoval(const FileTree &tree);
    // Removes the ticked entries of the tree on a worker; false, with nothing started, when
    // none is ticked.
    bool deleteFilesWithDic(std::shared_ptr<FileTree> tree);
    // Stops the running removal between two entries of the one in hand: a folder it was in
    // stays listed with what is left in it.
    void stopRemove();

private:
    struct Removal;

    // These expect the tree's lock to be held.
    static void downward(FileNode &node, bool select);
    static void upward(FileNode &node);
    static void header(const FileTree &tree, int &state, int &count);
    static void untickAll(FileTree &tree);

    void sendHeader(const FileTree &tree);
    void runRemoval(const std::shared_ptr<Removal> &removal);
    void endRemoval(const std::shared_ptr<Removal> &removal, const std::string &path);
    // Takes out of a folder that stays what its removal took from it.
    void showWhatIsLeft(Removal &removal, FileNode &folder, std::vector<std::pair<ino_t, size_t>> &gone);

    std::shared_ptr<FileTree> tree_;
    std::shared_ptr<FolderScan> folderScan_;
    platform::RunSlot scans_;
    platform::RunSlot removals_;
    LargeFileSelectionDelegate *aDelegate_ = nullptr;
    LargeFileCleanerDeps deps_;
    QMetaObject::Connection quit_;
};

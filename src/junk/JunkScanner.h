#pragma once

#include "junk/JunkNode.h"

#include <QStringList>

namespace platform {
class Catalog;
class MountTable;
} // namespace platform

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What the junk scanner tells its page as it goes, on the thread that scans: each item's path
// as it is found, then the index of each category when it is done.
class JunkScannerDelegate {
public:
    virtual ~JunkScannerDelegate() = default;
    virtual void categoryDone(int) {}
    virtual void itemFound(const std::string &) {}
};

// Turns the six junk categories into a tree: one node per category, and below it one item per
// entry of the category's folders, sized with everything it holds.
class JunkScanner {
public:
    static constexpr int categoryCount = 6;
    static constexpr int appJunkIndex = 1;
    // The first three categories (system junk, app junk, email attachments) start ticked.
    static constexpr int tickedCategories = 3;

    // A category's folder. One whose rules were checked (a trash) comes with who it was then,
    // and is listed only while it still is that folder.
    struct Folder {
        std::string path;
        std::optional<platform::RemovalRoot> checked;
    };
    // Appends the folders of a category.
    using FolderProvider = std::function<void(int64_t index, std::vector<Folder> &folders)>;
    // The folders of StandardPlaces::appendJunkRoots; the trashes with who they were when their
    // rules were checked.
    static void categoryFolders(int64_t index, std::vector<Folder> &folders);

    // Reads the folders that `folders` gives through `catalog`; sizes count nothing on the
    // pseudo file systems of `mounts`.
    JunkScanner(std::shared_ptr<platform::Catalog> catalog, std::shared_ptr<const platform::MountTable> mounts,
                FolderProvider folders = &JunkScanner::categoryFolders);

    QStringList getIcon() const;
    QStringList getName() const;
    QStringList subName() const;

    // Scans the six categories on the calling thread (a worker) and returns their nodes in
    // index order. The scan's own stop flag is looked at before each category; the categories
    // after it come back empty. Callbacks go to `listener` on the main thread, if there is one.
    JunkNodes beginScan(const std::atomic<bool> &stop, std::shared_ptr<JunkScannerDelegate> listener = nullptr) const;

private:
    std::shared_ptr<platform::Catalog> catalog_;
    std::shared_ptr<const platform::MountTable> mounts_;
    FolderProvider folderProvider_;
};

#pragma once

#include "platform/Catalog.h"
#include "platform/MountTable.h"
#include "platform/ParallelWalk.h"

#include <atomic>
#include <memory>
#include <vector>

class FileNode;
class FileTree;
class ScanPauseGate;

// Sizes the folders of a scan, building their subtrees into the tree as it goes: one
// hand-over (under the tree's lock) per catalog batch, and one per finished sub-folder.
// Sub-folders are listed by a few threads at once (a platform::ParallelWalk). A folder's
// size is what its listed files and finished sub-folders add up to, so sizes grow from the
// leaves upward. Links are listed as they are and never followed; pseudo file
// systems, bind mounts and folders reached a second time are listed as empty folders, never
// read; a file with several names counts its size at the first name found.
class FolderTreeSizer : private platform::ParallelWalk::Visitor {
public:
    FolderTreeSizer(std::shared_ptr<FileTree> tree, platform::PseudoFileSystems pseudo,
                    std::shared_ptr<ScanPauseGate> pause);
    ~FolderTreeSizer() override;

    // Queues the folder `entry` of `parent` to be listed into `node` and sized with all it holds.
    // The node joins the tree's top level when its sizing begins; one never begun, for a stop,
    // never shows.
    void add(std::shared_ptr<platform::Catalog::Folder> parent, platform::Catalog::Entry entry,
             std::unique_ptr<FileNode> node);
    // Sizes what was queued; returns when done or stopped.
    void run();

    void stopScan();
    // Waits while the scan is paused; false when the scan was stopped.
    bool goOn() override;
    // Whether the scan may read a folder of this identity: not on a pseudo file system and
    // not read before. Marks it read.
    bool firstVisit(dev_t device, ino_t inode) { return walk_.firstVisit(device, inode); }
    // The size an entry adds to the totals: 0 for a name of a file already counted.
    uint64_t sizeToCount(const platform::Catalog::Entry &entry) { return walk_.sizeToCount(entry); }
    // Entries listed below the queued folders so far.
    uint64_t listed() const { return walk_.listed(); }
    // Queued folders done with all they hold, those left by a stop aside.
    int foldersSized() const { return foldersSized_; }
    // Says in the log that the folder's listing is missing or broke off, so its size is short.
    static void logUnread(const std::string &path, int error);

private:
    struct Sizing;

    bool isStopped() const { return stopped_.load(std::memory_order_relaxed); }
    bool opening(platform::ParallelWalk::Folder &folder) override;
    void entered(platform::ParallelWalk::Folder &folder, const platform::Catalog::Folder &opened) override;
    size_t batchSize(size_t listed) const override;
    void listed(platform::ParallelWalk::Folder &folder, std::vector<platform::Catalog::Entry> &batch,
                std::vector<platform::ParallelWalk::Found> &found) override;
    void unread(platform::ParallelWalk::Folder &folder, int error) override;
    void finished(platform::ParallelWalk::Folder &folder) override;

    std::shared_ptr<FileTree> tree_;
    std::shared_ptr<ScanPauseGate> pause_;
    std::atomic<bool> stopped_{false};
    std::atomic<int> foldersSized_{0};
    platform::IdentitySet seen_;
    platform::ParallelWalk walk_;
};

#pragma once

#include "platform/Catalog.h"
#include "platform/JobStack.h"
#include "platform/MountTable.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class FileNode;
class FileTree;

// Sizes the folders of a scan, building their subtrees into the tree as it goes: one
// hand-over (under the tree's lock) per catalog batch, and one per finished sub-folder.
// Sub-folders are listed by a few threads at once, deepest first so that few folders stay
// open. A folder's size is what its listed files and finished sub-folders add up to, so
// sizes grow from the leaves upward. Links are listed as they are and never followed; pseudo
// file systems and folders reached a second time (a bind mount) are listed as empty folders,
// never read; a file with several names counts its size at the first name found.
class NodeTreeOperator {
public:
    NodeTreeOperator(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Catalog> catalog,
                     platform::PseudoFileSystems pseudo);
    ~NodeTreeOperator();

    // Lists `folder` into `node` and sizes it with all it holds; returns when done (or
    // stopped) with the node's total. The node's size and place follow the running total.
    uint64_t getFileSizeWithPat(std::unique_ptr<platform::Catalog::Folder> folder, FileNode &node);

    void stopScan();
    bool isStopScan() const { return isStopScan_.load(std::memory_order_relaxed); }
    // Waits while the scan is paused; false when the scan was stopped.
    bool goOn();
    // Whether the scan may read a folder of this identity: not on a pseudo file system and
    // not read before. Marks it read.
    bool firstVisit(dev_t device, ino_t inode);
    // The size an entry adds to the totals: 0 for a name of a file already counted.
    uint64_t sizeToCount(const platform::Catalog::Entry &entry);
    // Says in the log that the folder's listing is missing or broke off, so its size is short.
    static void logUnread(const std::string &path, int error);

private:
    struct Sizing;
    struct Job {
        Sizing *sizing;
        std::shared_ptr<platform::Catalog::Folder> parent; // to open the folder from
        platform::Catalog::Entry entry;
        std::shared_ptr<platform::Catalog::Folder> opened; // the top folder comes open
    };

    void run(Job &job, std::vector<platform::Catalog::Entry> &batch);
    void list(Sizing &sizing, const std::shared_ptr<platform::Catalog::Folder> &folder,
              std::vector<platform::Catalog::Entry> &batch);
    void finish(Sizing *sizing);

    std::shared_ptr<FileTree> tree_;
    std::shared_ptr<platform::Catalog> catalog_;
    const platform::PseudoFileSystems pseudo_;
    std::atomic<bool> isStopScan_{false};

    std::mutex seenMutex_;
    platform::IdentitySet seen_;

    platform::JobStack<Job> jobs_;
    uint64_t topTotal_ = 0;
};

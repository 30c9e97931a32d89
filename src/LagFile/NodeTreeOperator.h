#pragma once

#include "platform/Catalog.h"

#include <atomic>
#include <memory>
#include <vector>

class FileNode;
class FileTree;

// Sizes one folder of a scan recursively, building its subtree into the tree as it goes:
// one hand-over (under the tree's lock) per catalog batch, and one per finished sub-folder.
// Links below the top level are listed as they are and never followed; pseudo file systems
// (/proc, /sys, /dev) are listed as empty folders, never read.
class NodeTreeOperator {
public:
    NodeTreeOperator(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Catalog> catalog);

    // Lists `folder` into `node` and sizes it; returns the node's total. The node's size
    // and place follow the running total.
    uint64_t getFileSizeWithPat(platform::Catalog::Folder &folder, FileNode &node);

    void stopScan();
    bool isStopScan() const { return isStopScan_.load(std::memory_order_relaxed); }
    // Waits while the scan is paused; false when the scan was stopped.
    bool goOn();
    bool isPseudoFileSystem(dev_t device) const;

private:
    std::shared_ptr<FileTree> tree_;
    std::shared_ptr<platform::Catalog> catalog_;
    std::atomic<bool> isStopScan_{false};
    std::vector<dev_t> pseudoDevices_;
    std::vector<platform::Catalog::Entry> batch_;
};

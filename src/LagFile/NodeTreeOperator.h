#pragma once

#include "platform/Catalog.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FileNode;
class FileTree;

// Sizes the folders of a scan, building their subtrees into the tree as it goes: one
// hand-over (under the tree's lock) per catalog batch, and one per finished sub-folder.
// Sub-folders are listed by a few worker threads at once, deepest first so that few
// folders stay open. A folder's size is what its listed files and finished sub-folders
// add up to, so sizes grow from the leaves upward. Links are listed as they are and never
// followed; pseudo file systems (/proc, /sys, /dev) are listed as empty folders, never read.
class NodeTreeOperator {
public:
    NodeTreeOperator(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Catalog> catalog);
    ~NodeTreeOperator();

    // Lists `folder` into `node` and sizes it with all it holds; returns when done (or
    // stopped) with the node's total. The node's size and place follow the running total.
    uint64_t getFileSizeWithPat(std::unique_ptr<platform::Catalog::Folder> folder, FileNode &node);

    void stopScan();
    // Lets the worker threads go once the scan has no more folders to size.
    void endWorkers();
    bool isStopScan() const { return isStopScan_.load(std::memory_order_relaxed); }
    // Waits while the scan is paused; false when the scan was stopped.
    bool goOn();
    bool isPseudoFileSystem(dev_t device) const;

private:
    struct Sizing;
    struct Job {
        Sizing *sizing;
        std::shared_ptr<platform::Catalog::Folder> parent; // to open the folder from
        platform::Catalog::Entry entry;
        std::shared_ptr<platform::Catalog::Folder> opened; // the top folder comes open
    };

    void work();
    void run(Job &job, std::vector<platform::Catalog::Entry> &batch);
    void list(Sizing &sizing, const std::shared_ptr<platform::Catalog::Folder> &folder,
              std::vector<platform::Catalog::Entry> &batch);
    void finish(Sizing *sizing);

    std::shared_ptr<FileTree> tree_;
    std::shared_ptr<platform::Catalog> catalog_;
    std::atomic<bool> isStopScan_{false};
    std::vector<dev_t> pseudoDevices_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::condition_variable topDone_;
    std::vector<Job> jobs_;
    bool quit_ = false;
    bool topFinished_ = false;
    uint64_t topTotal_ = 0;
    std::vector<std::thread> workers_;
};

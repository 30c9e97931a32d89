#pragma once

#include <atomic>
#include <memory>

class FileTree;
class FolderTreeSizer;
class ScanPauseGate;

namespace platform {
class Catalog;
class MountTable;
class Run;
} // namespace platform

// One scan of a chosen folder: lists its entries and sizes its top-level folders, filling
// the tree. Runs on the global queue; the scan holds the tree and itself for as long as it
// runs, so the page may drop both at any time.
class FolderScan : public std::enable_shared_from_this<FolderScan> {
public:
    FolderScan(std::shared_ptr<platform::Catalog> catalog, std::shared_ptr<platform::MountTable> mounts,
               std::shared_ptr<ScanPauseGate> pause);
    ~FolderScan();

    // Starts a scan of the tree's folder into its (empty) top level as `run`, whose stop ends
    // it, and returns at once.
    void enumerateRootFileNodes(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Run> run);
    // Percentage of the top-level entries finished; 100 when the folder could not be listed.
    float getProgress() const;
    void stopScan();

private:
    void scan();

    std::shared_ptr<FileTree> tree_;
    std::shared_ptr<platform::Catalog> catalog_;
    std::shared_ptr<platform::MountTable> mounts_;
    std::shared_ptr<ScanPauseGate> pause_;
    std::unique_ptr<FolderTreeSizer> treeOperator_;
    std::atomic<int> allFileCount_{0};
    std::atomic<int> enumeratedFileCount_{0}; // top-level entries placed, folders aside
    std::atomic<bool> unlistable_{false};
    // Files and folders on the chosen folder's file system (0: not known), for progress.
    std::atomic<uint64_t> expectedEntries_{0};
};

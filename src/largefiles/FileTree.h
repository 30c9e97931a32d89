#pragma once

#include "platform/ItemRemover.h"

#include "largefiles/FileNode.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The root list of one scan: the top-level nodes of the chosen folder and the lock that
// guards the shape of the whole tree (lists, sizes, rows). The scan writes under the lock
// once per catalog batch; the main thread reads and edits under it. Every list is kept in
// descending order of size; a new node goes ahead of members of equal size.
class FileTree {
public:
    explicit FileTree(std::string folder = {});

    const std::string &folder() const { return folder_; }
    // The chosen folder as it was when the scan started: deletions stay below it. Set on
    // the main thread before the scan starts.
    const std::optional<platform::RemovalRoot> &removalRoot() const { return removalRoot_; }
    void setRemovalRoot(std::optional<platform::RemovalRoot> root) { removalRoot_ = std::move(root); }
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }

    // The tree's small number for a device its nodes lie on, from any thread; kNoDevice once
    // a scan has met more devices than a number can tell.
    static constexpr uint8_t kNoDevice = 255;
    uint8_t deviceNumber(dev_t device);
    // The device of a number; nothing for kNoDevice.
    std::optional<dev_t> device(uint8_t number) const;
    // Who a node was when the scan listed it; nothing where that was not recorded.
    std::optional<platform::ItemIdentity> seen(const FileNode &node) const;

    // The calls below expect the lock to be held.
    FileNode::Children &roots() { return roots_; }
    const FileNode::Children &roots() const { return roots_; }
    // The list that holds `node`: its father's children or the top level.
    FileNode::Children &holder(const FileNode &node);

    // Sorted insertion of one node.
    void insert(FileNode::Children &list, std::unique_ptr<FileNode> node);
    // Sorted insertion of many at once: the batch is ordered as if inserted one by one,
    // then merged into the list in one pass.
    void insert(FileNode::Children &list, FileNode::Children batch);
    // The two steps of that insertion: the ordering needs no lock (the batch is no list
    // yet), so a scan does it before taking the lock for the merge.
    static void order(FileNode::Children &batch);
    void merge(FileNode::Children &list, FileNode::Children ordered);
    // Places the node at the end of its list, whatever its size (a folder about to be sized).
    void append(FileNode::Children &list, std::unique_ptr<FileNode> node);
    // Sets the node's size and moves it to its place in its list.
    void resize(FileNode &node, uint64_t size);
    // Takes the node out of its list; its fathers lose its size and move to their places.
    std::unique_ptr<FileNode> detach(FileNode &node);
    // Takes out of the folder `top`'s subtree each node that `gone` names, by the inode of the
    // folder that held it and its name, with all below it: what a removal that stopped part way
    // took. The folders left take the sizes of what stays and their places, and so do `top`'s
    // fathers. The nodes taken go to `taken`.
    using Gone = std::function<bool(ino_t folder, std::string_view name)>;
    void prune(FileNode &top, const Gone &gone, std::vector<std::unique_ptr<FileNode>> &taken);
    // Empties the top level.
    void clear();

private:
    static void renumber(FileNode::Children &list, size_t from, size_t to);

    std::string folder_;
    std::optional<platform::RemovalRoot> removalRoot_;
    FileNode::Children roots_;
    mutable std::mutex mutex_;
    mutable std::mutex devicesMutex_;
    std::vector<dev_t> devices_;
};

/*
 * Keeps every list of the scan's tree in descending order of size, with each node's row equal to
 * its index. Single nodes find their place with partition_point, batches are ordered off the lock
 * and merged in one pass, and resize, detach and prune move nodes by rotations or re-sorts,
 * renumbering only rows that moved. Device numbers have their own mutex; every other call expects
 * the tree's lock.
 */
#include "largefiles/FileTree.h"

#include <algorithm>
#include <cassert>

namespace {

// A strict descending order by size: equal sizes compare false, so the stable sort and std::merge
// keep equal nodes in the order given.
bool larger(const std::unique_ptr<FileNode> &a, const std::unique_ptr<FileNode> &b)
{
    return a->size() > b->size();
}

} // namespace

FileTree::FileTree(std::string folder) : folder_(std::move(folder)) {}

uint8_t FileTree::deviceNumber(dev_t device)
{
    std::lock_guard lock(devicesMutex_);
    const auto found = std::find(devices_.begin(), devices_.end(), device);
    if (found != devices_.end())
        return uint8_t(found - devices_.begin());
    // devices_ holds at most 255 entries, numbered 0 to 254, so 255 stays free to mean no number.
    if (devices_.size() >= kNoDevice)
        return kNoDevice;
    devices_.push_back(device);
    return uint8_t(devices_.size() - 1);
}

std::optional<dev_t> FileTree::device(uint8_t number) const
{
    std::lock_guard lock(devicesMutex_);
    // kNoDevice, 255, is never below the count, so it always gives nothing.
    if (number >= devices_.size())
        return std::nullopt;
    return devices_[number];
}

std::optional<platform::ItemIdentity> FileTree::seen(const FileNode &node) const
{
    const std::optional<dev_t> device = this->device(node.deviceNumber());
    const mode_t type = node.type();
    if (!device || !node.inode())
        return std::nullopt;
    platform::ItemIdentity identity{*device, node.inode(), std::nullopt, type};
    // A second name of a file counts 0 bytes in the tree: its size is then not known here.
    if (!node.isDirectory() && node.size() > 0)
        identity.size = node.size();
    switch (node.stampKind()) {
    case FileNode::Stamp::None:
        break;
    case FileNode::Stamp::Changed:
        identity.changed = node.stamp();
        break;
    case FileNode::Stamp::Born:
        identity.born = node.stamp();
        break;
    case FileNode::Stamp::Generation:
        identity.generation = uint32_t(node.stamp());
        break;
    }
    return identity;
}

FileNode::Children &FileTree::holder(const FileNode &node)
{
    return node.father() ? node.father()->children() : roots_;
}

void FileTree::renumber(FileNode::Children &list, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        list[i]->setRow(static_cast<uint32_t>(i));
}

void FileTree::insert(FileNode::Children &list, std::unique_ptr<FileNode> node)
{
    // Ahead of the first member that is not larger.
    const auto at = std::partition_point(list.begin(), list.end(),
                                         [&](const auto &member) { return member->size() > node->size(); });
    // Example: sizes 9, 5, 5, 2 and a new 5: the first member not larger is at index 1, so the
    // node goes there and rows 1 to 4 are renumbered.
    const size_t index = static_cast<size_t>(at - list.begin());
    list.insert(at, std::move(node));
    renumber(list, index, list.size());
}

void FileTree::insert(FileNode::Children &list, FileNode::Children batch)
{
    order(batch);
    merge(list, std::move(batch));
}

void FileTree::order(FileNode::Children &batch)
{
    // One by one, a later node would go ahead of an earlier one of equal size: reverse, then
    // sort stably; std::merge takes the batch first among equals.
    std::reverse(batch.begin(), batch.end());
    // Example: a then b, both of size 3; one by one, b would end up ahead of a; reversed to b, a,
    // the stable sort keeps that order.
    std::stable_sort(batch.begin(), batch.end(), larger);
}

void FileTree::merge(FileNode::Children &list, FileNode::Children batch)
{
    if (batch.empty())
        return;
    if (list.empty()) {
        list = std::move(batch);
        renumber(list, 0, list.size());
        return;
    }
    // Every batch member is strictly smaller than the list's last, so the batch goes behind it
    // whole; an equal size takes the full merge, since the batch member must go ahead.
    if (list.back()->size() > batch.front()->size()) {
        const size_t from = list.size();
        std::move(batch.begin(), batch.end(), std::back_inserter(list));
        renumber(list, from, list.size());
        return;
    }
    FileNode::Children merged;
    merged.reserve(list.size() + batch.size());
    // Batch first, so on equal sizes the new node comes before the old one.
    std::merge(std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()),
               std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()), std::back_inserter(merged),
               larger);
    list = std::move(merged);
    renumber(list, 0, list.size());
}

void FileTree::append(FileNode::Children &list, std::unique_ptr<FileNode> node)
{
    // The list can be out of order here until resize puts the node in its place.
    node->setRow(static_cast<uint32_t>(list.size()));
    list.push_back(std::move(node));
}

void FileTree::resize(FileNode &node, uint64_t size)
{
    FileNode::Children &list = holder(node);
    const size_t row = node.row();
    assert(row < list.size() && list[row].get() == &node);
    const uint64_t old = node.size();
    node.setSize(size);
    // Example: sizes 9, 5, 3, and the 3 becomes 6; only 9 is at least 6, so the node rotates to
    // row 1 and rows 1 to 2 are renumbered. A node that grows stays behind its equals.
    if (size > old) {
        // Forward, behind the members that are at least as large.
        const auto to = std::partition_point(list.begin(), list.begin() + row,
                                             [&](const auto &member) { return member->size() >= size; });
        const size_t index = static_cast<size_t>(to - list.begin());
        std::rotate(to, list.begin() + row, list.begin() + row + 1);
        renumber(list, index, row + 1);
    } else if (size < old) {
        // Backward, ahead of the members that are not larger.
        const auto to = std::partition_point(list.begin() + row + 1, list.end(),
                                             [&](const auto &member) { return member->size() > size; });
        const size_t index = static_cast<size_t>(to - list.begin());
        // Example: sizes 9, 5, 3, and the 9 becomes 4; 5 is larger and 3 is not, so the node lands
        // at row 1 and rows 0 to 1 are renumbered.
        std::rotate(list.begin() + row, list.begin() + row + 1, to);
        renumber(list, row, index);
    }
}

std::unique_ptr<FileNode> FileTree::detach(FileNode &node)
{
    FileNode::Children &list = holder(node);
    const size_t row = node.row();
    assert(row < list.size() && list[row].get() == &node);
    std::unique_ptr<FileNode> taken = std::move(list[row]);
    list.erase(list.begin() + row);
    renumber(list, row, list.size());
    const uint64_t lost = taken->size();
    // Each father loses the node's size, clamped at 0, and moves within its own list before the
    // walk goes up to the next father.
    for (FileNode *father = taken->father(); father; father = father->father())
        resize(*father, father->size() >= lost ? father->size() - lost : 0);
    return taken;
}

void FileTree::prune(FileNode &top, const Gone &gone, std::vector<std::unique_ptr<FileNode>> &taken)
{
    // Down, dropping what went; then up, each folder after those below it, summing what stays.
    std::vector<FileNode *> folders{&top};
    // folders grows while it is walked, breadth first; its pointers stay valid because only the
    // unique_ptrs move, never the nodes.
    for (size_t i = 0; i < folders.size(); ++i) {
        FileNode &folder = *folders[i];
        FileNode::Children &children = folder.children();
        auto kept = children.begin();
        for (auto &child : children) {
            // The child goes to taken with everything below it, so folders inside it are never
            // visited.
            if (gone(folder.inode(), child->name())) {
                taken.push_back(std::move(child));
                continue;
            }
            if (child->isDirectory())
                folders.push_back(child.get());
            *kept++ = std::move(child);
        }
        children.erase(kept, children.end());
    }
    const uint64_t before = top.size();
    // In reverse, each folder comes after every folder below it, so its children's sizes are final
    // when summed.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        FileNode &folder = **it;
        FileNode::Children &children = folder.children();
        std::stable_sort(children.begin(), children.end(), larger);
        renumber(children, 0, children.size());
        uint64_t total = 0;
        for (const auto &child : std::as_const(children))
            total += child->size();
        // A folder below top is re-sorted in its father's later pass, so a plain set is enough;
        // top's own list is not walked here, so resize places it.
        if (&folder != &top)
            folder.setSize(total);
        else
            resize(top, total);
    }
    // What top lost, clamped at 0, is taken from each father above it, and resize moves each one.
    const uint64_t lost = before - std::min(before, top.size());
    for (FileNode *father = top.father(); father; father = father->father())
        resize(*father, father->size() - std::min(father->size(), lost));
}

void FileTree::clear()
{
    // Destroying the top-level nodes destroys the whole tree; the folder, removal root and device
    // numbers stay.
    roots_.clear();
}

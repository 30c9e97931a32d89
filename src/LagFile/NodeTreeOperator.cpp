#include "LagFile/NodeTreeOperator.h"

#include "LagFile/FileTree.h"
#include "LagFile/Progress.h"

#include <algorithm>

namespace {

// The first batch is small so that a folder shows something at once; later ones grow with
// the folder, so that merging them into a long list stays linear overall.
constexpr size_t firstBatch = 40;
constexpr size_t largestBatch = 16384;

} // namespace

NodeTreeOperator::NodeTreeOperator(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Catalog> catalog)
    : tree_(std::move(tree)), catalog_(std::move(catalog))
{
    platform::Catalog::Entry root;
    const bool haveRoot = catalog_->stat("/", root, true);
    for (const char *path : {"/proc", "/sys", "/dev"}) {
        platform::Catalog::Entry entry;
        if (catalog_->stat(path, entry, true) && (!haveRoot || entry.device != root.device))
            pseudoDevices_.push_back(entry.device);
    }
}

void NodeTreeOperator::stopScan()
{
    isStopScan_ = true;
    Progress::shareInit().wake();
}

bool NodeTreeOperator::goOn()
{
    Progress::shareInit().isPause(&isStopScan_);
    return !isStopScan();
}

bool NodeTreeOperator::isPseudoFileSystem(dev_t device) const
{
    return std::find(pseudoDevices_.begin(), pseudoDevices_.end(), device) != pseudoDevices_.end();
}

uint64_t NodeTreeOperator::getFileSizeWithPat(platform::Catalog::Folder &folder, FileNode &node)
{
    uint64_t total = 0;
    std::vector<std::pair<FileNode *, platform::Catalog::Entry>> subfolders;
    size_t want = firstBatch;
    while (goOn()) {
        batch_.clear();
        if (folder.read(batch_, want) <= 0)
            break; // the end, or a read that broke off: what was read stays
        FileNode::Children nodes;
        nodes.reserve(batch_.size());
        for (auto &entry : batch_) {
            if (entry.isDirectory()) {
                nodes.push_back(std::make_unique<FileNode>(entry.name, true, &node));
                subfolders.emplace_back(nodes.back().get(), std::move(entry));
            } else {
                nodes.push_back(std::make_unique<FileNode>(std::move(entry.name), false, &node));
                nodes.back()->setSize(entry.size);
                total += entry.size;
            }
        }
        {
            auto lock = tree_->lock();
            tree_->insert(node.children(), std::move(nodes));
            tree_->resize(node, total);
            want = std::clamp(node.children().size(), firstBatch, largestBatch);
        }
    }
    batch_.clear();

    for (auto &[child, entry] : subfolders) {
        if (!goOn())
            break;
        if (entry.device != folder.device() && isPseudoFileSystem(entry.device))
            continue;
        const auto sub = folder.openChild(entry);
        if (!sub)
            continue; // cannot be listed: an empty folder of size 0
        total += getFileSizeWithPat(*sub, *child);
        auto lock = tree_->lock();
        tree_->resize(node, total);
    }
    return total;
}

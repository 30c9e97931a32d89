#include "largefiles/FolderTreeSizer.h"

#include "largefiles/FileTree.h"
#include "largefiles/ScanPauseGate.h"
#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"

#include <algorithm>
#include <utility>

namespace {

// The first batch is small so that a folder shows something at once; later ones grow with
// the folder, so that merging them into a long list stays linear overall.
constexpr size_t firstBatch = 40;
constexpr size_t largestBatch = 16384;
constexpr unsigned mostWorkers = 8;

} // namespace

// A folder being sized: its node and running total (under the tree's lock).
struct FolderTreeSizer::Sizing : platform::ParallelWalk::Folder {
    explicit Sizing(FileNode &of) : node(&of) {}
    explicit Sizing(std::unique_ptr<FileNode> top) : node(top.get()), unplaced(std::move(top)) {}
    FileNode *node;
    std::unique_ptr<FileNode> unplaced; // a top-level node until its sizing begins
    uint64_t total = 0;
};

FolderTreeSizer::FolderTreeSizer(std::shared_ptr<FileTree> tree, platform::PseudoFileSystems pseudo,
                                 std::shared_ptr<ScanPauseGate> pause)
    : tree_(std::move(tree)), pause_(std::move(pause)), walk_(*this, std::move(pseudo), seen_)
{
}

FolderTreeSizer::~FolderTreeSizer() = default;

void FolderTreeSizer::add(std::shared_ptr<platform::Catalog::Folder> parent, platform::Catalog::Entry entry,
                          std::unique_ptr<FileNode> node)
{
    walk_.add(std::move(parent), std::move(entry), std::make_unique<Sizing>(std::move(node)));
}

void FolderTreeSizer::run()
{
    walk_.run(std::min(platform::Dispatch::processorCount(), mostWorkers));
}

void FolderTreeSizer::stopScan()
{
    stopped_ = true;
    pause_->wake();
}

bool FolderTreeSizer::goOn()
{
    pause_->waitWhilePaused(&stopped_);
    return !isStopped();
}

void FolderTreeSizer::logUnread(const std::string &path, int error)
{
    platform::log(QStringLiteral("Large File scan: %1 could not be read completely (%2); the sizes shown are too small")
                      .arg(platform::displayPath(path), platform::errnoText(error)));
}

bool FolderTreeSizer::opening(platform::ParallelWalk::Folder &folder)
{
    if (!goOn())
        return false;
    Sizing &sizing = static_cast<Sizing &>(folder);
    if (sizing.unplaced) {
        auto lock = tree_->lock();
        tree_->append(tree_->roots(), std::move(sizing.unplaced));
    }
    return true;
}

void FolderTreeSizer::entered(platform::ParallelWalk::Folder &folder, const platform::Catalog::Folder &opened)
{
    // Only this walk writes a folder's stamp once it is in the tree, and only here.
    FileNode &node = *static_cast<Sizing &>(folder).node;
    if (node.stampKind() != FileNode::Stamp::None)
        return;
    if (const std::optional<uint32_t> generation = opened.generation()) {
        auto lock = tree_->lock();
        node.setGeneration(*generation);
    }
}

size_t FolderTreeSizer::batchSize(size_t listed) const
{
    return std::clamp(listed, firstBatch, largestBatch);
}

void FolderTreeSizer::unread(platform::ParallelWalk::Folder &folder, int error)
{
    logUnread(static_cast<Sizing &>(folder).node->path(), error);
}

void FolderTreeSizer::listed(platform::ParallelWalk::Folder &folder, std::vector<platform::Catalog::Entry> &batch,
                             std::vector<platform::ParallelWalk::Found> &found)
{
    Sizing &sizing = static_cast<Sizing &>(folder);
    FileNode &node = *sizing.node;
    FileNode::Children nodes;
    nodes.reserve(batch.size());
    uint64_t files = 0;
    // A folder's entries lie on one device, as a rule: its number is asked for once.
    dev_t device = 0;
    uint8_t number = FileTree::kNoDevice;
    for (auto &entry : batch) {
        if (number == FileTree::kNoDevice || entry.device != device) {
            device = entry.device;
            number = tree_->deviceNumber(device);
        }
        if (entry.isDirectory()) {
            nodes.push_back(FileNode::make(entry.name, true, &node));
            nodes.back()->setSeen(entry, number);
            found.push_back({std::make_unique<Sizing>(*nodes.back()), std::move(entry)});
        } else {
            const uint64_t size = walk_.sizeToCount(entry);
            nodes.push_back(FileNode::make(entry.name, false, &node));
            nodes.back()->setSize(size);
            nodes.back()->setSeen(entry, number);
            files += size;
        }
    }
    FileTree::order(nodes);
    auto lock = tree_->lock();
    tree_->merge(node.children(), std::move(nodes));
    sizing.total += files;
    tree_->resize(node, sizing.total);
}

void FolderTreeSizer::finished(platform::ParallelWalk::Folder &folder)
{
    Sizing &sizing = static_cast<Sizing &>(folder);
    auto lock = tree_->lock();
    // Not opened: on a pseudo file system or reached before (it shows, empty), or stopped.
    if (sizing.unplaced && !isStopped())
        tree_->append(tree_->roots(), std::move(sizing.unplaced));
    // Complete: a scan holds millions of entries, so no list keeps room to grow.
    if (!std::as_const(*sizing.node).children().empty())
        sizing.node->children().shrink_to_fit();
    if (auto *father = static_cast<Sizing *>(sizing.father)) {
        father->total += sizing.total;
        tree_->resize(*father->node, father->total);
    } else if (!isStopped()) {
        ++foldersSized_; // ordered: whoever sees the count at its end sees the whole tree
    }
}

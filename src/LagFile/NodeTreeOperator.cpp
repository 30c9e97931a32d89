/*
 * getFileSizeWithPat pushes one job for an already opened folder and runs the job stack on up to
 * eight workers. Each job opens its folder from its parent if needed, lists it into the node batch
 * by batch, and pushes a job per sub-folder. Each folder's Sizing counts its own listing plus its
 * open sub-folders, and finish passes a finished total up to the father, cascading toward the top.
 * seen_ keeps a folder from being read twice and a multiply-linked file from being counted twice.
 */
#include "LagFile/NodeTreeOperator.h"

#include "LagFile/FileTree.h"
#include "LagFile/Progress.h"
#include "platform/DisplayPath.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The first batch is small so that a folder shows something at once; later ones grow with
// the folder, so that merging them into a long list stays linear overall.
constexpr size_t firstBatch = 40;
constexpr size_t largestBatch = 16384;
constexpr unsigned mostWorkers = 8;

} // namespace

// A folder being sized: its running total (under the tree's lock) and how many parts are
// still open: its own listing and each unfinished sub-folder.
struct NodeTreeOperator::Sizing {
    FileNode *node;
    Sizing *father;
    uint64_t total = 0;
    // Starts at 1 for the folder's own listing, which finish in run releases.
    std::atomic<int> open{1};
};

NodeTreeOperator::NodeTreeOperator(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Catalog> catalog,
                                   platform::PseudoFileSystems pseudo)
    : tree_(std::move(tree)), catalog_(std::move(catalog)), pseudo_(std::move(pseudo))
{
}

NodeTreeOperator::~NodeTreeOperator() = default;

void NodeTreeOperator::stopScan()
{
    isStopScan_ = true;
    // Wakes paused workers so that they see the stop.
    Progress::shareInit().wake();
}

bool NodeTreeOperator::goOn()
{
    Progress::shareInit().isPause(&isStopScan_);
    return !isStopScan();
}

bool NodeTreeOperator::firstVisit(dev_t device, ino_t inode)
{
    if (pseudo_.contains(device))
        return false;
    std::lock_guard lock(seenMutex_);
    return seen_.insert({device, inode}).second;
}

uint64_t NodeTreeOperator::sizeToCount(const platform::Catalog::Entry &entry)
{
    // Directories and single-link files always count; a file with more links counts only at the
    // first name seen for its device and inode.
    if (entry.links <= 1 || entry.isDirectory())
        return entry.size;
    std::lock_guard lock(seenMutex_);
    return seen_.insert({entry.device, entry.inode}).second ? entry.size : 0;
}

void NodeTreeOperator::logUnread(const std::string &path, int error)
{
    platform::log(QStringLiteral("Large File scan: %1 could not be read completely (%2); the sizes shown are too small")
                      .arg(platform::displayPath(path), QString::fromLocal8Bit(std::strerror(error))));
}

uint64_t NodeTreeOperator::getFileSizeWithPat(std::unique_ptr<platform::Catalog::Folder> folder, FileNode &node)
{
    jobs_.push({Job{new Sizing{&node, nullptr}, nullptr, {}, std::move(folder)}});
    jobs_.work<std::vector<platform::Catalog::Entry>>(
        std::min(platform::Dispatch::processorCount(), mostWorkers),
        [this](Job &job, std::vector<platform::Catalog::Entry> &batch) { run(job, batch); });
    // topTotal_ is set by finish when the top Sizing reaches zero open parts.
    return topTotal_;
}

void NodeTreeOperator::run(Job &job, std::vector<platform::Catalog::Entry> &batch)
{
    std::shared_ptr<platform::Catalog::Folder> folder = std::move(job.opened);
    // After a stop the folder is not opened, but finish still runs, so the totals above are
    // settled.
    if (!folder && goOn()) {
        folder = job.parent->openChild(job.entry);
        if (!folder)
            logUnread(job.sizing->node->path(), errno); // stays empty, size 0
    }
    // The parent handle is released before listing, so a parent is not held open while its
    // sub-folder is read.
    job.parent.reset();
    // A folder already read, or one on a pseudo file system, stays an empty node.
    if (folder && firstVisit(folder->device(), folder->inode()))
        list(*job.sizing, folder, batch);
    finish(job.sizing);
}

void NodeTreeOperator::list(Sizing &sizing, const std::shared_ptr<platform::Catalog::Folder> &folder,
                            std::vector<platform::Catalog::Entry> &batch)
{
    FileNode &node = *sizing.node;
    std::vector<Job> subfolders;
    size_t want = firstBatch;
    while (goOn()) {
        batch.clear();
        // read returns the count read, 0 at the end, or a negated errno on failure.
        const int read = folder->read(batch, want);
        if (read < 0)
            logUnread(node.path(), -read); // what was read stays
        if (read <= 0)
            break;
        FileNode::Children nodes;
        nodes.reserve(batch.size());
        uint64_t files = 0;
        for (auto &entry : batch) {
            if (entry.isDirectory()) {
                nodes.push_back(FileNode::make(entry.name, true, &node));
                subfolders.push_back(Job{new Sizing{nodes.back().get(), &sizing}, folder, std::move(entry), nullptr});
            } else {
                const uint64_t size = sizeToCount(entry);
                nodes.push_back(FileNode::make(entry.name, false, &node));
                nodes.back()->setSize(size);
                files += size;
            }
        }
        // One lock per batch: the new nodes, the running total and the node's size all change
        // together.
        auto lock = tree_->lock();
        tree_->insert(node.children(), std::move(nodes));
        sizing.total += files;
        tree_->resize(node, sizing.total);
        // The next batch follows the children listed so far: 40 at first, then 100 once 100 are
        // listed, and never more than 16384.
        want = std::clamp(node.children().size(), firstBatch, largestBatch);
    }
    batch.clear();
    if (!std::as_const(node).children().empty()) {
        // Complete: a scan holds millions of entries, so no list keeps room to grow.
        auto lock = tree_->lock();
        node.children().shrink_to_fit();
    }
    // open grows before the sub-jobs are pushed, so none of them can finish and bring it to zero
    // early. For 2 sub-folders it becomes 3, and the folder's own finish brings it down to 2.
    sizing.open += static_cast<int>(subfolders.size());
    jobs_.push(std::move(subfolders));
}

void NodeTreeOperator::finish(Sizing *sizing)
{
    // Each part that ends lowers open by one; the part that brings it to zero adds the folder's
    // total to its father and frees the Sizing, and that father may then finish in turn.
    while (sizing && --sizing->open == 0) {
        Sizing *father = sizing->father;
        if (father) {
            auto lock = tree_->lock();
            father->total += sizing->total;
            tree_->resize(*father->node, father->total);
        } else {
            topTotal_ = sizing->total;
        }
        delete sizing;
        sizing = father;
    }
}

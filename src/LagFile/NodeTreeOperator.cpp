#include "LagFile/NodeTreeOperator.h"

#include "LagFile/FileTree.h"
#include "LagFile/Progress.h"

#include <algorithm>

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
    std::atomic<int> open{1};
};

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

NodeTreeOperator::~NodeTreeOperator()
{
    endWorkers();
}

void NodeTreeOperator::endWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(jobsMutex_);
        quit_ = true;
        workers.swap(workers_);
    }
    jobsReady_.notify_all();
    for (auto &worker : workers)
        worker.join();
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

uint64_t NodeTreeOperator::getFileSizeWithPat(std::unique_ptr<platform::Catalog::Folder> folder, FileNode &node)
{
    std::unique_lock lock(jobsMutex_);
    if (workers_.empty()) {
        quit_ = false;
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, mostWorkers);
        for (unsigned i = 0; i < count; ++i)
            workers_.emplace_back([this] { work(); });
    }
    topFinished_ = false;
    jobs_.push_back(Job{new Sizing{&node, nullptr}, nullptr, {}, std::move(folder)});
    jobsReady_.notify_one();
    topDone_.wait(lock, [this] { return topFinished_; });
    return topTotal_;
}

void NodeTreeOperator::work()
{
    std::vector<platform::Catalog::Entry> batch;
    for (;;) {
        std::unique_lock lock(jobsMutex_);
        jobsReady_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_)
            return;
        Job job = std::move(jobs_.back());
        jobs_.pop_back();
        lock.unlock();
        run(job, batch);
    }
}

void NodeTreeOperator::run(Job &job, std::vector<platform::Catalog::Entry> &batch)
{
    std::shared_ptr<platform::Catalog::Folder> folder = std::move(job.opened);
    if (!folder && goOn()) {
        const bool pseudo = job.entry.device != job.parent->device() && isPseudoFileSystem(job.entry.device);
        if (!pseudo)
            folder = job.parent->openChild(job.entry); // cannot be listed: stays empty, size 0
    }
    job.parent.reset();
    if (folder)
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
        if (folder->read(batch, want) <= 0)
            break; // the end, or a read that broke off: what was read stays
        FileNode::Children nodes;
        nodes.reserve(batch.size());
        uint64_t files = 0;
        for (auto &entry : batch) {
            if (entry.isDirectory()) {
                nodes.push_back(FileNode::make(entry.name, true, &node));
                subfolders.push_back(Job{new Sizing{nodes.back().get(), &sizing}, folder, std::move(entry), nullptr});
            } else {
                nodes.push_back(FileNode::make(entry.name, false, &node));
                nodes.back()->setSize(entry.size);
                files += entry.size;
            }
        }
        auto lock = tree_->lock();
        tree_->insert(node.children(), std::move(nodes));
        sizing.total += files;
        tree_->resize(node, sizing.total);
        want = std::clamp(node.children().size(), firstBatch, largestBatch);
    }
    batch.clear();
    if (subfolders.empty())
        return;
    sizing.open += static_cast<int>(subfolders.size());
    {
        std::lock_guard lock(jobsMutex_);
        // Taken from the back: the first listed goes first.
        std::move(subfolders.rbegin(), subfolders.rend(), std::back_inserter(jobs_));
    }
    jobsReady_.notify_all();
}

void NodeTreeOperator::finish(Sizing *sizing)
{
    while (sizing && --sizing->open == 0) {
        Sizing *father = sizing->father;
        if (father) {
            auto lock = tree_->lock();
            father->total += sizing->total;
            tree_->resize(*father->node, father->total);
        } else {
            std::lock_guard lock(jobsMutex_);
            topTotal_ = sizing->total;
            topFinished_ = true;
            topDone_.notify_all();
        }
        delete sizing;
        sizing = father;
    }
}

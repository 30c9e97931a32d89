/*
 * Scans the top level of a tree's folder on a background run, adding each entry as a root node and
 * having NodeTreeOperator size each folder it finds. eumeAllRootFileNodeWithRootArr resets the
 * counters, builds a fresh operator and starts scan through platform::Run. Progress is the number
 * of top entries handled against the number listed. Files wait in batches and go into the tree
 * under its lock, while each folder is added alone and sized before the loop moves on.
 */
#include "LagFile/EumeRoot.h"

#include "LagFile/FileTree.h"
#include "LagFile/NodeTreeOperator.h"
#include "platform/Catalog.h"
#include "platform/Run.h"
#include "platform/Services.h"

#include <algorithm>

EumeRoot::EumeRoot() : catalog_(platform::services().catalog) {}

EumeRoot::~EumeRoot() = default;

void EumeRoot::eumeAllRootFileNodeWithRootArr(std::shared_ptr<FileTree> tree)
{
    rootNodeArr_ = std::move(tree);
    treeOperator_ = std::make_unique<NodeTreeOperator>(rootNodeArr_, catalog_);
    isStopScan_ = false;
    unlistable_ = false;
    allFileCount_ = 0;
    eumeFileCount_ = 0;
    // Known to the application as a run, so a quit stops it (a paused scan included).
    auto run = std::make_shared<platform::Run>();
    // A weak reference, so the stop hook does not keep the object alive, while the run's own task
    // holds a strong one for as long as scan runs.
    run->setOnStop([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->stopScan();
    });
    platform::Run::global(run, [self = shared_from_this()](platform::Run &) { self->scan(); });
}

float EumeRoot::getProgress() const
{
    // A folder that cannot be listed reports 100, so the progress display finishes.
    if (unlistable_)
        return 100.0f;
    const int all = allFileCount_;
    // Before the listing is counted, progress is 0.
    if (all <= 0)
        return 0.0f;
    return static_cast<float>(eumeFileCount_ * 100.0 / all);
}

void EumeRoot::stopScan()
{
    isStopScan_ = true;
    if (treeOperator_)
        treeOperator_->stopScan();
}

void EumeRoot::scan()
{
    FileTree &tree = *rootNodeArr_;
    const std::string &folderPath = tree.folder();
    const auto top = catalog_->open(folderPath, true);
    // A top folder that cannot be opened, or that lies on a pseudo file system, is not listed.
    if (!top || treeOperator_->isPseudoFileSystem(top->device())) {
        unlistable_ = true;
        return;
    }
    std::vector<platform::Catalog::Entry> entries;
    // Reads the whole listing, 4096 entries at a time, until read returns 0 or less.
    while (top->read(entries, 4096) > 0) {
    }
    if (entries.empty()) {
        unlistable_ = true;
        return;
    }
    allFileCount_ = static_cast<int>(entries.size());

    // Files and links wait here and reach the tree a batch at a time.
    FileNode::Children pending;
    size_t want = 40;
    const auto flush = [&] {
        if (pending.empty())
            return;
        const int count = static_cast<int>(pending.size());
        {
            auto lock = tree.lock();
            tree.insert(tree.roots(), std::move(pending));
            // The next batch size follows the number of roots, clamped to 40..16384: with 25 roots
            // it stays 40, with 1000 roots it becomes 1000.
            want = std::clamp<size_t>(tree.roots().size(), 40, 16384);
        }
        pending.clear();
        eumeFileCount_ += count;
    };

    for (auto &entry : entries) {
        if (!treeOperator_->goOn())
            break;
        // A link to a folder counts as a folder at the top level and is sized through it.
        std::unique_ptr<platform::Catalog::Folder> folder;
        if (entry.isDirectory()) {
            // A sub-folder on the top folder's device is always opened; one on another device is
            // opened only if that device is not a pseudo file system.
            if (entry.device == top->device() || !treeOperator_->isPseudoFileSystem(entry.device))
                folder = top->openChild(entry);
        } else if (entry.isSymlink()) {
            platform::Catalog::Entry target;
            const std::string path = platform::joinPath(folderPath, entry.name);
            if (catalog_->stat(path, target, true) && target.isDirectory()) {
                if (!treeOperator_->isPseudoFileSystem(target.device))
                    folder = catalog_->open(path, true);
                // Copying the target's mode makes the link count as a directory in the check
                // below.
                entry.mode = target.mode;
            }
        }
        if (!entry.isDirectory()) {
            pending.push_back(FileNode::make(entry.name, false, &tree.folder()));
            pending.back()->setSize(entry.size);
            if (pending.size() >= want)
                flush();
            continue;
        }
        // Waiting files go in first, so roots enter the tree in listing order.
        flush();
        auto node = FileNode::make(entry.name, true, &tree.folder());
        FileNode &added = *node;
        {
            auto lock = tree.lock();
            tree.append(tree.roots(), std::move(node));
        }
        if (folder)
            treeOperator_->getFileSizeWithPat(std::move(folder), added);
        // A folder whose sizing was cut short by a stop is not counted as done.
        if (!treeOperator_->isStopScan())
            ++eumeFileCount_;
    }
    flush();
    treeOperator_->endWorkers();
}

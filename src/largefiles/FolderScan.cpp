#include "largefiles/FolderScan.h"

#include "largefiles/FileTree.h"
#include "largefiles/FolderTreeSizer.h"
#include "platform/Catalog.h"
#include "platform/MountTable.h"
#include "platform/Run.h"

#include <algorithm>
#include <cerrno>

FolderScan::FolderScan(std::shared_ptr<platform::Catalog> catalog, std::shared_ptr<platform::MountTable> mounts,
                       std::shared_ptr<ScanPauseGate> pause)
    : catalog_(std::move(catalog)), mounts_(std::move(mounts)), pause_(std::move(pause))
{
}

FolderScan::~FolderScan() = default;

void FolderScan::enumerateRootFileNodes(std::shared_ptr<FileTree> tree, std::shared_ptr<platform::Run> run)
{
    tree_ = std::move(tree);
    treeOperator_ = std::make_unique<FolderTreeSizer>(
        tree_, mounts_ ? platform::PseudoFileSystems(*mounts_) : platform::PseudoFileSystems(), pause_);
    unlistable_ = false;
    allFileCount_ = 0;
    enumeratedFileCount_ = 0;
    expectedEntries_ = 0;
    // A stop of the run, a quit's included, reaches a paused scan too.
    run->setOnStop([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->stopScan();
    });
    platform::Run::global(std::move(run), [self = shared_from_this()](platform::Run &) { self->scan(); });
}

float FolderScan::getProgress() const
{
    if (unlistable_)
        return 100.0f;
    const int all = allFileCount_;
    if (all <= 0)
        return 0.0f;
    const double finished = (enumeratedFileCount_ + treeOperator_->foldersSized()) * 100.0 / all;
    // In one deep folder the count of finished entries stands still for long: the entries
    // listed against those the file system holds move on meanwhile, short of 100 until the end.
    const uint64_t expected = expectedEntries_;
    const double listed = expected ? std::min(99.0, double(treeOperator_->listed()) * 100.0 / double(expected)) : 0.0;
    return static_cast<float>(std::max(finished, listed));
}

void FolderScan::stopScan()
{
    if (treeOperator_)
        treeOperator_->stopScan();
}

void FolderScan::scan()
{
    FileTree &tree = *tree_;
    const std::string &folderPath = tree.folder();
    // The chosen folder may be a link: it is resolved here, once. Nothing below is followed.
    std::shared_ptr<platform::Catalog::Folder> top = catalog_->open(folderPath, true);
    if (!top || !treeOperator_->firstVisit(top->device(), top->inode())) {
        unlistable_ = true;
        return;
    }
    std::vector<platform::Catalog::Entry> entries;
    int read;
    while ((read = top->read(entries, 4096)) > 0) {
    }
    if (read < 0)
        FolderTreeSizer::logUnread(folderPath, -read);
    if (entries.empty()) {
        unlistable_ = true;
        return;
    }
    platform::MountTable::Space space;
    if (mounts_ && mounts_->space(folderPath, space))
        expectedEntries_ = space.entries;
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
            want = std::clamp<size_t>(tree.roots().size(), 40, 16384);
        }
        pending.clear();
        enumeratedFileCount_ += count;
    };

    for (auto &entry : entries) {
        if (!treeOperator_->goOn())
            break;
        if (!entry.isDirectory()) {
            pending.push_back(FileNode::make(entry.name, false, &tree.folder()));
            pending.back()->setSize(treeOperator_->sizeToCount(entry));
            pending.back()->setSeen(entry, tree.deviceNumber(entry.device));
            if (pending.size() >= want)
                flush();
            continue;
        }
        auto node = FileNode::make(entry.name, true, &tree.folder());
        node->setSeen(entry, tree.deviceNumber(entry.device));
        treeOperator_->add(top, std::move(entry), std::move(node));
    }
    flush();
    // The top-level folders are sized in one walk, not one after another: a walk per folder
    // left threads idle while it began alone and while its last sub-folders ended, at every
    // top-level folder. So several may grow at once; each shows when its sizing begins and
    // counts when it is done.
    treeOperator_->run();
}

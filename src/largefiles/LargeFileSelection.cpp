/*
 * Keeps the tick state of each FileTree node consistent (0 unticked, 1 ticked, 2 partly), reports
 * the header state and Delete count to the delegate, and removes ticked entries on a worker. Tick
 * changes update the nodes under the tree's lock, then send the header and reload the list, in
 * that order. A deletion snapshots the ticked nodes into a Removal. runRemoval then hands each
 * progress report, detach, prune and its ending back to the main loop through
 * removals_.deliverAndWait.
 */
#include "largefiles/LargeFileSelection.h"

#include "largefiles/FileTree.h"
#include "largefiles/FolderScan.h"
#include "largefiles/ScanPauseGate.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

// A fresh ItemRemover per call, given the watch, so the caller's stop check and entry reports
// apply to this removal only.
platform::PathError LargeFileCleanerDeps::removeItem(const platform::RemovalRoot &root, const std::string &path,
                                                     const std::optional<platform::ItemIdentity> &seen,
                                                     const platform::RemovalWatch &watch)
{
    platform::ItemRemover remover;
    remover.setWatch(watch);
    return remover.remove(root, path, seen);
}

// Shared by the worker loop and its main-loop hand-backs for one deletion; items is filled under
// the tree's lock before the worker starts.
struct LargeFileSelection::Removal {
    struct Item {
        FileNode *node;
        std::string path;
        std::optional<platform::ItemIdentity> seen;
    };
    std::shared_ptr<FileTree> tree;
    std::vector<Item> items;
    std::vector<FileNode *> failed; // stay in the tree, ticked
    RemovalFailures failures{QStringLiteral("scan")};
    std::shared_ptr<platform::Run> run;
    // The removal holds the selection itself; its hand-backs need only the main loop.
    QPointer<QCoreApplication> mainLoop;
    LargeFileCleanerDeps::Remover remover;
    // Nodes taken out of the tree live until the page has reloaded: rows on display may
    // still point at them.
    std::vector<std::unique_ptr<FileNode>> detached;
};

LargeFileSelection::LargeFileSelection(LargeFileCleanerDeps deps) : deps_(std::move(deps))
{
    if (auto *app = QCoreApplication::instance()) {
        // A scan paused or running at quit ends at its next check.
        quit_ = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] {
            stopScan();
            stopRemove();
            deps_.pause->setIsScanPause(false);
        });
    }
}

LargeFileSelection::~LargeFileSelection()
{
    // The quit handler captures this, so it must not outlive the object.
    QObject::disconnect(quit_);
}

void LargeFileSelection::enumerateRootFileNodes(std::shared_ptr<FileTree> tree)
{
    // runRemoval removes under this root, and falls back to the bare folder when the tree holds
    // none.
    tree->setRemovalRoot(platform::RemovalRoot::open(tree->folder()));
    folderScan_ = std::make_shared<FolderScan>(deps_.catalog, deps_.mounts, deps_.pause);
    folderScan_->enumerateRootFileNodes(tree, scans_.start());
    tree_ = std::move(tree);
}

void LargeFileSelection::stopScan()
{
    scans_.stop();
}

float LargeFileSelection::getProgress() const
{
    return folderScan_ ? folderScan_->getProgress() : 0.0f;
}

// Sets the node and, for a folder, every direct child; child folders are descended into only when
// this node is expanded. Example: a collapsed folder F holds folder G, which holds file x;
// downward(F, true) ticks F and G, but x keeps its state.
void LargeFileSelection::downward(FileNode &node, bool select)
{
    node.setState(select ? 1 : 0);
    if (!node.isDirectory())
        return;
    for (auto &child : node.children()) {
        if (child->isDirectory() && node.isExpand())
            downward(*child, select);
        else
            child->setState(select ? 1 : 0);
    }
}

// Walks from the node's father up to a root, recomputing each one from its children; a partly
// ticked child counts as ticked. Example: a father of three files with two ticked gets 2, and with
// all three ticked gets 1. A father holding any folder gets 2 even when every child is ticked, and
// 0 when none is.
void LargeFileSelection::upward(FileNode &node)
{
    // A folder that holds a sub-folder is never ticked through its children, only partly.
    for (FileNode *father = node.father(); father; father = father->father()) {
        size_t ticked = 0;
        bool holdsFolder = false;
        for (const auto &child : father->children()) {
            ticked += child->state() != 0;
            holdsFolder = holdsFolder || child->isDirectory();
        }
        if (ticked == father->children().size() && !holdsFolder)
            father->setState(1);
        else
            father->setState(ticked > 0 ? 2 : 0);
    }
}

// The header is 1 only when every root is ticked, 2 when any root is ticked or partly ticked, and
// 0 otherwise or with no roots. Example: roots in states 1, 2 and 0 give 2.
void LargeFileSelection::header(const FileTree &tree, int &state, int &count)
{
    int ticked = 0;
    bool partly = false;
    for (const auto &node : tree.roots()) {
        ticked += node->state() == 1;
        partly = partly || node->state() == 2;
    }
    const auto total = static_cast<int>(tree.roots().size());
    if (total == 0)
        state = 0;
    else if (ticked == total)
        state = 1;
    else
        state = ticked > 0 || partly ? 2 : 0;
    // The count line tells what Delete would remove, entries inside folders included.
    count = static_cast<int>(tickedForRemoval(tree).size());
}

// Uses an explicit stack instead of recursion. A ticked node is taken and its subtree skipped, a
// partly ticked node is opened, and an unticked node is skipped with everything below it. Example:
// roots A(1), B(2) holding b1(1) and b2(0), and C(0) give A, b1.
std::vector<FileNode *> LargeFileSelection::tickedForRemoval(const FileTree &tree)
{
    std::vector<FileNode *> ticked;
    std::vector<FileNode *> stack;
    // Pushed in reverse so that popping from the back visits them in list order.
    const auto push = [&stack](const FileNode::Children &list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            stack.push_back(it->get());
    };
    push(tree.roots());
    while (!stack.empty()) {
        FileNode *node = stack.back();
        stack.pop_back();
        if (node->state() == 1)
            ticked.push_back(node);
        else if (node->state() == 2)
            push(std::as_const(*node).children());
    }
    return ticked;
}

// Expanded roots are unticked all the way down through downward; a collapsed root is unticked
// alone, and its children keep their states.
void LargeFileSelection::untickAll(FileTree &tree)
{
    for (auto &node : tree.roots()) {
        if (node->isExpand())
            downward(*node, false);
        else
            node->setState(0);
    }
}

void LargeFileSelection::sendHeader(const FileTree &tree)
{
    int state = 0;
    int count = 0;
    {
        auto lock = tree.lock();
        header(tree, state, count);
    }
    if (aDelegate_)
        aDelegate_->changeSelectAllButtonState(state, count);
}

void LargeFileSelection::changeSelectWithNode(FileNode &node, bool select)
{
    if (!tree_)
        return;
    {
        auto lock = tree_->lock();
        downward(node, select);
    }
    sendHeader(*tree_);
    reloadTree();
}

void LargeFileSelection::changeFatherNodeSelectStateWithFileNode(FileNode &node)
{
    if (!tree_)
        return;
    {
        auto lock = tree_->lock();
        upward(node);
    }
    sendHeader(*tree_);
    reloadTree();
}

void LargeFileSelection::changeSelectAllButtonState()
{
    if (tree_)
        sendHeader(*tree_);
}

void LargeFileSelection::selectAllFileNode(bool select)
{
    if (!tree_)
        return;
    {
        auto lock = tree_->lock();
        for (auto &node : tree_->roots()) {
            if (node->isExpand())
                downward(*node, select);
            else
                node->setState(select ? 1 : 0);
        }
    }
    sendHeader(*tree_);
    reloadTree();
}

void LargeFileSelection::reloadTree()
{
    if (aDelegate_)
        aDelegate_->reloadTreeList();
}

void LargeFileSelection::openFileWithFileNode(const FileNode &node)
{
    std::string path;
    if (tree_) {
        auto lock = tree_->lock();
        path = node.path();
    }
    if (!path.empty())
        deps_.workspace->revealInFileManager({path});
}

// Paths and identities are copied under the lock, so the worker starts from a fixed list. Returns
// false, with nothing started, for a null tree or when nothing is ticked.
bool LargeFileSelection::deleteFilesWithDic(std::shared_ptr<FileTree> tree)
{
    if (!tree)
        return false;
    auto removal = std::make_shared<Removal>();
    {
        auto lock = tree->lock();
        for (FileNode *node : tickedForRemoval(*tree))
            removal->items.push_back({node, node->path(), tree->seen(*node)});
    }
    if (removal->items.empty())
        return false;
    removal->tree = std::move(tree);
    removal->remover = deps_.remove;
    removal->mainLoop = QCoreApplication::instance();
    removal->run = removals_.start();
    // The worker holds this selection through shared_from_this, so the selection must already be
    // owned by a shared pointer.
    platform::Run::global(removal->run,
                          [self = shared_from_this(), removal](platform::Run &) { self->runRemoval(removal); });
    return true;
}

void LargeFileSelection::stopRemove()
{
    removals_.stop();
}

// On the main loop: unticks all, reticks each failed entry and updates its fathers, sends the
// header and reloads, and only then frees the detached nodes. Failures reach the delegate only
// when there are any.
void LargeFileSelection::endRemoval(const std::shared_ptr<Removal> &removal, const std::string &path)
{
    // A stopped removal still shows what it left.
    removals_.deliverAndWait(*removal->run, removal->mainLoop, [&] {
        {
            auto lock = removal->tree->lock();
            untickAll(*removal->tree);
            for (FileNode *node : removal->failed) {
                node->setState(1);
                upward(*node);
            }
        }
        sendHeader(*removal->tree);
        reloadTree();
        removal->detached.clear();
        if (aDelegate_) {
            aDelegate_->changeProgressWithPoint(100, platform::displayPath(path));
            if (!removal->failures.empty())
                aDelegate_->removalFailed(removal->failures);
        }
    });
}

// gone is sorted so that each pruning test is a binary search on the pair of the holding folder's
// inode and the name's hash; nodes the prune takes out go to detached.
void LargeFileSelection::showWhatIsLeft(Removal &removal, FileNode &folder, std::vector<std::pair<ino_t, size_t>> &gone)
{
    std::sort(gone.begin(), gone.end());
    removals_.deliverAndWait(*removal.run, removal.mainLoop, [&] {
        auto lock = removal.tree->lock();
        removal.tree->prune(
            folder,
            [&gone](ino_t holder, std::string_view name) {
                return std::binary_search(gone.begin(), gone.end(),
                                          std::pair<ino_t, size_t>(holder, std::hash<std::string_view>()(name)));
            },
            removal.detached);
    });
}

// Runs on the worker, one item at a time. Before each item it checks for a stop, reports progress
// and waits for the main loop; a false answer ends the loop at once, without endRemoval.
void LargeFileSelection::runRemoval(const std::shared_ptr<Removal> &removal)
{
    const size_t count = removal->items.size();
    for (size_t i = 0; i < count; ++i) {
        const Removal::Item &item = removal->items[i];
        if (removal->run->isStopped()) {
            endRemoval(removal, item.path);
            return;
        }
        // Example: 4 items report 0, 25, 50 and 75 before each one; a single item reports 30.
        const int percent = count == 1 ? 30 : static_cast<int>(i * 100 / count);
        const QString shown = platform::displayPath(item.path);
        const bool wanted = removals_.deliverAndWait(*removal->run, removal->mainLoop, [&] {
            if (aDelegate_)
                aDelegate_->changeProgressWithPoint(percent, shown);
        });
        if (!wanted)
            return; // quitting, or a later removal took its place

        // A folder that could not be recorded matches no folder: only its being gone
        // altogether lets an entry count as removed.
        const platform::RemovalRoot root =
            removal->tree->removalRoot().value_or(platform::RemovalRoot{removal->tree->folder()});
        // What went inside a folder that stays, by the folder that held it and its name.
        std::vector<std::pair<ino_t, size_t>> gone;
        // The watch's stop test reads the run, and each entry the remover reports is recorded in
        // gone as its folder and name hash.
        const platform::RemovalWatch watch{[&run = *removal->run] { return run.isStopped(); },
                                           [&gone](const platform::RemovedEntry &entry) {
                                               gone.emplace_back(entry.folder,
                                                                 std::hash<std::string_view>()(entry.name));
                                           }};
        if (const platform::PathError error = removal->remover(root, item.path, item.seen, watch)) {
            const bool stopped = error.error == ECANCELED;
            // Whatever went before the error or the stop is pruned from the folder in hand.
            if (!gone.empty())
                showWhatIsLeft(*removal, *item.node, gone);
            if (stopped) {
                endRemoval(removal, item.path); // the folder in hand stays with what is left in it
                return;
            }
            platform::log(platform::failureLine(QStringLiteral("--delete file error ---:"), error));
            removal->failed.push_back(item.node); // what is still there stays listed
            removal->failures.add(item.path, error.error);
            continue;
        }

        // On success the node leaves the tree on the main loop but stays alive in detached; its
        // father and the father's remaining children are unticked.
        removals_.deliverAndWait(*removal->run, removal->mainLoop, [&] {
            auto lock = removal->tree->lock();
            FileNode *father = item.node->father();
            removal->detached.push_back(removal->tree->detach(*item.node));
            if (father)
                downward(*father, false);
        });
    }
    // items is never empty here, since deleteFilesWithDic starts nothing without an item.
    endRemoval(removal, removal->items.back().path);
}

/*
 * Holds the duplicate cleaner page as state: the chosen folder, the page and phase shown, search
 * progress, the trees per segment, the ticks and the deletion. choose starts a search and two
 * polls. found or stopSearch then settle the page after a delay, but only while the search
 * generation is unchanged, so a late step from an older search does nothing. Ticks are accepted
 * only while settled_ is set and nothing is deleting. The deletion calls copyRemoved for each copy
 * and deletionFinished once at the end. Signals tell the view what changed.
 */
#include "duplicates/DuplicatePageModel.h"

#include "platform/DisplayPath.h"
#include "platform/Workspace.h"

#include <QFileInfo>

// The search folder starts out as deps_.home.
DuplicatePageModel::DuplicatePageModel(DuplicateCleanerDeps deps, QObject *parent)
    : QObject(parent), deps_(std::move(deps)), search_(deps_), deletion_(deps_.remove), searchPath_(deps_.home)
{
}

void DuplicatePageModel::setPage(Page page)
{
    page_ = page;
    emit pageChanged();
}

void DuplicatePageModel::setPhase(Phase phase)
{
    phase_ = phase;
    emit phaseChanged();
}

// ---------------------------------------------------------------- choosing and searching

void DuplicatePageModel::drop(const std::string &path)
{
    // Only folders are taken; a dropped file is ignored.
    if (QFileInfo(platform::displayPath(path)).isDir())
        choose(path);
}

void DuplicatePageModel::choose(const std::string &path)
{
    searchPath_ = path;
    showsCounts_ = false;
    emit pathChanged();

    // The previous ticks, tree and sub-trees are cleared before the new search, and clicks stay
    // blocked until it settles.
    settled_ = false;
    selection_.clear();
    tree_.reset();
    emit treeChanged();
    trees_.destroyAllSubTrees();
    progress_ = 0;
    emit progressChanged();
    setPhase(Phase::Searching);
    emit ticksChanged();

    search_.start(path, [this](const TreeNodePtr &all) { found(all); });
    // The path poll reads both the progress and the file being examined; the progress poll reads
    // only the progress.
    pathPoll_ = deps_.clock->every(kPathPoll, this, [this] {
        pollProgress();
        currentFile_ = search_.currentFile();
        emit currentFileChanged();
    });
    progressPoll_ = deps_.clock->every(kProgressPoll, this, [this] { pollProgress(); });
    setPage(Page::Progress);
}

void DuplicatePageModel::pollProgress()
{
    const uint64_t percent = search_.progress();
    // Progress below 6 percent is not shown, and the value never goes backwards: a reading of 40
    // after 45 is dropped.
    if (percent < 6 || percent < progress_)
        return;
    progress_ = percent;
    emit progressChanged();
}

void DuplicatePageModel::stopSearch()
{
    setPhase(Phase::Stopping);
    // The path poll stops at once. The progress poll runs until the delayed step, which is skipped
    // if another search started meanwhile.
    pathPoll_.stop();
    search_.stop();
    const uint64_t generation = search_.generation();
    deps_.clock->after(kStopToStart, this, [this, generation] {
        if (!search_.isCurrent(generation))
            return; // a new search started meanwhile
        progressPoll_.stop();
        settled_ = true;
        setPhase(Phase::Idle);
        setPage(Page::Start);
    });
}

void DuplicatePageModel::found(const TreeNodePtr &all)
{
    // A null result leaves tree_ empty, so the count reads 0 files.
    if (all) {
        trees_.constructSubtrees(all);
        showTree();
    }
    progressPoll_.stop();
    countFiles();
    setPhase(Phase::Found);
    const uint64_t generation = search_.generation();
    deps_.clock->after(kFoundToReview, this, [this, generation] {
        if (!search_.isCurrent(generation))
            return;
        settled_ = true;
        pathPoll_.stop();
        currentFile_.clear();
        setPhase(Phase::Done);
        setPage(Page::Review);
    });
}

void DuplicatePageModel::goBack()
{
    setPage(Page::Start);
}

QString DuplicatePageModel::pathTitle() const
{
    const QString text = pathTip();
    // Text over 25 characters keeps its first 25 plus "...": a 40-character path shows 28
    // characters. pathTip gives the whole path.
    return text.size() > 25 ? text.left(25) + "..." : text;
}

QString DuplicatePageModel::pathTip() const
{
    return platform::displayPath(searchPath_);
}

// ---------------------------------------------------------------- review

void DuplicatePageModel::showTree()
{
    tree_ = trees_.treeForSegment(segment_);
    emit treeChanged();
}

void DuplicatePageModel::countFiles()
{
    size_t copies = 0;
    if (tree_)
        for (const TreeNodePtr &group : tree_->children())
            copies += size_t(group->numberOfChildren());
    const QString folder = QFileInfo(platform::displayPath(searchPath_)).fileName();
    // Copies are counted over every group, so groups of 2 and 3 copies give "5 files in …".
    filesPart_ = QStringLiteral("%1 files in %2").arg(copies).arg(DuplicateTypeTrees::segmentName(segment_, folder));
    showsCounts_ = true;
    emit ticksChanged();
}

void DuplicatePageModel::selectSegment(int segment)
{
    segment_ = segment;
    showTree();
    countFiles();
}

void DuplicatePageModel::clickBox(const TreeNode *node)
{
    // Clicks are ignored until the search or deletion settles, and on the root itself.
    if (!settled_ || deleting_ || !node || node == tree_.get())
        return;
    // The node's owner keeps it alive; find the shared reference for the tick list.
    TreeNodePtr shared;
    // A copy is looked for among its group's children, a group among the displayed tree's
    // children; a node found in neither is ignored.
    if (const TreeNode *owner = node->nodeData().isLeaf ? node->nodeParent() : tree_.get())
        for (const TreeNodePtr &child : owner->children())
            if (child.get() == node)
                shared = child;
    if (!shared)
        return;
    if (node->nodeData().isGroup()) {
        selection_.clickGroup(shared);
    } else if (selection_.clickCopy(shared) == DuplicateSelection::Click::NeedsConfirmation) {
        emit askTickEveryCopy(shared);
        return;
    }
    emit ticksChanged();
}

void DuplicatePageModel::confirmTickEveryCopy(const TreeNodePtr &copy)
{
    selection_.confirmTick(copy);
    emit ticksChanged();
}

void DuplicatePageModel::tickAll(bool on)
{
    if (!tree_ || tree_->numberOfChildren() == 0)
        return;
    selection_.setAllSelectOrNoSelect(tree_, on);
    emit ticksChanged();
}

void DuplicatePageModel::sortBy(SortKey key)
{
    // Choosing the same key again flips the order; a new key starts ascending. SortKey::None
    // leaves order null, so the tree is untouched but both signals still fire.
    if (key == sortKey_) {
        sortDescending_ = !sortDescending_;
    } else {
        sortDescending_ = false;
        sortKey_ = key;
    }
    void (TreeNode::*order)() = nullptr;
    switch (key) {
    case SortKey::Name:
        order = sortDescending_ ? &TreeNode::sortByNameDescending : &TreeNode::acendingSortName;
        break;
    case SortKey::Size:
        order = sortDescending_ ? &TreeNode::decendingSortSize : &TreeNode::acendingSortSize;
        break;
    case SortKey::Date:
        order = sortDescending_ ? &TreeNode::decendingSortDate : &TreeNode::acendingSortDate;
        break;
    case SortKey::None:
        break;
    }
    // These signals wrap the reorder so that listeners can record rows before it and map them
    // after it.
    emit sortAboutToChange();
    if (order && tree_)
        (tree_.get()->*order)();
    emit sortChanged();
}

std::optional<std::string> DuplicatePageModel::menuPath(const TreeNode *node) const
{
    // Only a named copy on a non-empty tree gets a menu path.
    if (!tree_ || tree_->numberOfChildren() == 0 || !node || !node->nodeData().isLeaf || node->nodeData().name.empty())
        return std::nullopt;
    return node->nodeData().name;
}

void DuplicatePageModel::open(const std::string &path) const
{
    deps_.workspace->openPath(path);
}

void DuplicatePageModel::reveal(const std::string &path) const
{
    deps_.workspace->revealInFileManager({path});
}

// ---------------------------------------------------------------- deletion

void DuplicatePageModel::deleteTicked()
{
    // startDeletion checks again for ticks and for a deletion in progress, so repeated requests
    // start at most one deletion.
    deps_.clock->after(kConfirmToDelete, this, [this] { startDeletion(); });
}

void DuplicatePageModel::startDeletion()
{
    if (selection_.isEmpty() || deleting_)
        return;
    deleting_ = true;
    settled_ = false;
    removedCopies_.clear();
    emit deletingChanged();
    // The ticked nodes are taken now; ticks changed later do not change what is removed.
    deletion_.start(
        search_.root(), selection_.tickedNodes(), [this](const TreeNodePtr &copy) { copyRemoved(copy); },
        [this](const RemovalFailures &failures) { deletionFinished(failures); });
}

void DuplicatePageModel::copyRemoved(const TreeNodePtr &copy)
{
    emit deletingCopy(copy->nodeData().name);
    removedCopies_.push_back(copy);
    const TreeNode *groupNode = copy->nodeParent();
    if (!groupNode)
        return; // its trees were taken apart since
    emit rowAboutToBeRemoved(copy.get());
    // removeCopy's result says whether the group must go too. That group is then looked for in
    // each segment's tree, and the first match is removed.
    const bool drop = selection_.removeCopy(copy);
    emit rowRemoved();
    if (!drop)
        return;
    for (int segment = 0; segment < DuplicateTypeTrees::kSegments; ++segment) {
        const TreeNodePtr tree = trees_.treeForSegment(segment);
        if (!tree)
            continue;
        for (const TreeNodePtr &group : tree->children())
            if (group.get() == groupNode) {
                // The copy is held because removeChild on the same children list could destroy the
                // element that group refers to.
                removeGroup(TreeNodePtr(group)); // held: dropping it empties this place
                return;
            }
    }
}

void DuplicatePageModel::removeGroup(const TreeNodePtr &group)
{
    // Off the tree on display and off the other tree that holds it (All, or its type's).
    emit rowAboutToBeRemoved(group.get());
    if (tree_)
        tree_->removeChild(group.get());
    emit rowRemoved();
    // The group leaves the displayed tree and its other holder. That is the All tree when a type
    // segment is shown, or its type's tree when All (segment 0) is shown.
    if (segment_ != 0 && trees_.allTreeNode())
        trees_.allTreeNode()->removeChild(group.get());
    const int type = group->nodeData().fileType;
    if (segment_ == 0 && type >= DuplicateTypeTrees::Documents && type <= DuplicateTypeTrees::Others)
        trees_.treeOfType(type)->removeChild(group.get());
}

void DuplicatePageModel::deletionFinished(const RemovalFailures &failures)
{
    // Removed copies leave the tick list only at the end. Then the checkboxes and counts are
    // recomputed, and notRemoved fires only if some copies stayed.
    selection_.forget(removedCopies_);
    removedCopies_.clear();
    selection_.updateCheckBox(tree_);
    deleting_ = false;
    settled_ = true;
    countFiles();
    emit deletingChanged();
    if (!failures.empty())
        emit notRemoved(failures);
}

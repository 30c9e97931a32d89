/*
 * Holds the page's state (which page shows, scan progress, header state and ticked count) and
 * turns it into signals for the two pages. choose starts a scan and a refresh timer that polls
 * progress and ends the scan at 100 unless paused. Tick clicks go to the LargeFileSelection, which
 * answers through the delegate methods at the end. A deletion starts after a delay and only while
 * canDelete holds.
 */
#include "largefiles/LargeFilesPageModel.h"

#include "largefiles/FileTree.h"
#include "platform/Catalog.h"
#include "platform/DisplayPath.h"

#include <vector>

namespace {

// At least one entry: an empty folder, or one that cannot be listed, is refused.
bool hasEntries(platform::Catalog &catalog, const std::string &folder)
{
    const auto listing = catalog.open(folder, true);
    std::vector<platform::Catalog::Entry> first;
    // Reads at most one entry; a listing that fails to open counts as empty.
    return listing && listing->read(first, 1) > 0;
}

} // namespace

LargeFilesPageModel::LargeFilesPageModel(LargeFileCleanerDeps deps, QObject *parent)
    : QObject(parent), deps_(deps), selection_(std::make_shared<LargeFileSelection>(std::move(deps)))
{
    selection_->setDelegate(this);
}

LargeFilesPageModel::~LargeFilesPageModel()
{
    // Clears the delegate, since the selection can outlive this model while a removal holds it.
    if (unfinished_)
        selection_->stopScan();
    selection_->setDelegate(nullptr);
}

bool LargeFilesPageModel::isPaused() const
{
    return unfinished_ && deps_.pause->isScanPause();
}

QString LargeFilesPageModel::selectionText() const
{
    return tr("Selected: %1 items").arg(tickedCount_);
}

bool LargeFilesPageModel::canDelete() const
{
    // A folder ticked while the scan is paused would take entries the user never saw.
    return headerState_ != None && !unfinished_;
}

void LargeFilesPageModel::setPage(Page page)
{
    if (page_ == page)
        return;
    page_ = page;
    emit pageChanged();
}

void LargeFilesPageModel::setProgress(float progress, const QString &text)
{
    progress_ = progress;
    progressText_ = text;
    emit progressChanged();
}

void LargeFilesPageModel::choose(const std::string &folder)
{
    // A refused folder leaves the model and the page unchanged.
    if (!hasEntries(*deps_.catalog, folder))
        return;
    tree_ = std::make_shared<FileTree>(folder);
    folderTitle_ = platform::displayPath(folder);
    setProgress(0, QStringLiteral("0%"));
    selection_->enumerateRootFileNodes(tree_);
    unfinished_ = true;
    // refresh runs every refreshMs from here until endScan or goBack stops the timer.
    refreshTimer_ = deps_.clock->every(refreshMs, this, [this] { refresh(); });
    emit listChanged();
    emit scanChanged();
    emit ticksChanged();
    setPage(Page::List);
}

void LargeFilesPageModel::refresh()
{
    emit listChanged();
    if (!unfinished_)
        return;
    // A paused scan still shows how far it got, beside the entries it listed.
    readProgress();
    // Example: a scan paused at 100 keeps the progress panel until it is resumed.
    if (!isPaused() && progress_ >= 100)
        endScan();
}

void LargeFilesPageModel::readProgress()
{
    const float progress = selection_->getProgress();
    setProgress(progress, QString::asprintf("%.1f%%", progress));
}

void LargeFilesPageModel::endScan()
{
    unfinished_ = false;
    refreshTimer_.stop();
    emit scanChanged();
    // Entries ticked while the scan was paused still count.
    selection_->changeSelectAllButtonState();
    emit ticksChanged();
}

void LargeFilesPageModel::pauseOrResume()
{
    if (!unfinished_)
        return;
    // Progress is read while the scan is still running, before isContinue.
    if (!deps_.pause->isScanPause())
        readProgress();
    deps_.pause->isContinue();
    emit scanChanged();
}

void LargeFilesPageModel::stopScan()
{
    if (!unfinished_)
        return;
    refreshTimer_.stop();
    // The pause is released before the stop so that the scan can end; refresh then lists the final
    // entries.
    deps_.pause->setIsScanPause(false);
    selection_->stopScan();
    endScan();
    refresh();
}

void LargeFilesPageModel::goBack()
{
    // The header is reset to none with a zero count, and the tree is replaced by an empty one.
    changeSelectAllButtonState(None, 0);
    if (unfinished_) {
        // A paused scan is released first, so that it can end.
        deps_.pause->setIsScanPause(false);
        selection_->stopScan();
        unfinished_ = false;
        emit scanChanged();
    }
    refreshTimer_.stop();
    tree_ = std::make_shared<FileTree>();
    emit listChanged();
    setPage(Page::Start);
}

void LargeFilesPageModel::clickBox(FileNode *node)
{
    if (isScanning() || !node || node->isSystemFile())
        return;
    // A partly ticked node becomes ticked. Only an expanded folder passes its new state down; its
    // fathers and the header are updated either way.
    node->setState(node->state() == 1 ? 0 : 1);
    if (node->isExpand())
        selection_->changeSelectWithNode(*node, node->state() == 1);
    selection_->changeFatherNodeSelectStateWithFileNode(*node);
}

void LargeFilesPageModel::clickHeaderBox()
{
    if (isScanning())
        return;
    // When everything is ticked a click unticks all; otherwise it ticks all.
    selection_->selectAllFileNode(headerState_ != All);
}

void LargeFilesPageModel::expanded(FileNode *node)
{
    if (!node)
        return;
    node->setIsExpand(true);
    // A ticked or unticked folder passes its state to the children now shown; a partly ticked one
    // keeps its children's states.
    if (node->state() != 2)
        selection_->changeSelectWithNode(*node, node->state() == 1);
}

void LargeFilesPageModel::collapsed(FileNode *node)
{
    if (node)
        node->setIsExpand(false);
}

void LargeFilesPageModel::reveal(const FileNode &node)
{
    selection_->openFileWithFileNode(node);
}

void LargeFilesPageModel::deleteTicked()
{
    if (!canDelete())
        return;
    // canDelete is checked again in startDeletion, since the state can change during the delay.
    deps_.clock->after(removeDelayMs, this, [this] { startDeletion(); });
}

void LargeFilesPageModel::startDeletion()
{
    if (canDelete() && selection_->deleteFilesWithDic(tree_))
        emit deletionStarted();
}

void LargeFilesPageModel::stopDeletion()
{
    selection_->stopRemove();
}

void LargeFilesPageModel::deletionEnded()
{
    bool empty = true;
    if (tree_) {
        auto lock = tree_->lock();
        empty = tree_->roots().empty();
    }
    // With every entry removed, the page goes back to the start page.
    if (empty)
        goBack();
    else
        refresh();
}

void LargeFilesPageModel::changeProgressWithPoint(int percent, const QString &path)
{
    emit deletionProgress(percent, path);
}

void LargeFilesPageModel::changeSelectAllButtonState(int state, int count)
{
    headerState_ = static_cast<HeaderState>(state);
    tickedCount_ = count;
    emit ticksChanged();
}

void LargeFilesPageModel::removalFailed(const RemovalFailures &failures)
{
    emit notRemoved(failures);
}

/*
 * Builds both faces of the Large File Cleaner under one host widget and drives the list page
 * through a scan, ticking and deletion. A folder that lists at least one entry starts a scan: a
 * fresh FileTree goes to the model and to LargeFileSelection, and a repeating timer calls
 * reloadTreeList every refreshMs until progress reaches 100 or the user stops or goes back.
 * isScan_ (running, not paused) gates the boxes. isUnfinished_ (not yet ended) keeps the progress
 * panel in place of the selection line and keeps Delete off. LargeFileSelection answers through
 * the delegate calls: reloads, header box state and count, deletion progress, failures and the
 * deletion's end.
 */
#include "largefiles/LargeFilesWork.h"

#include "kit/AlertWindow.h"
#include "kit/BarProgressView.h"
#include "kit/Geometry.h"
#include "kit/NewOutlineView.h"
#include "kit/OpenPanel.h"
#include "kit/PanelBackdrop.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "largefiles/FileNameCell.h"
#include "largefiles/FileTree.h"
#include "largefiles/FileTreeModel.h"
#include "largefiles/HoverImageView.h"
#include "largefiles/ScanPauseGate.h"
#include "platform/Bundle.h"
#include "platform/Catalog.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "shared/CommonUtilities.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
// Heights of the top bar (back button and title) and of the bottom bar, which holds either the
// progress panel or the selection line. The outline fills the space between them.
constexpr int topBarHeight = 60;
constexpr int bottomBarHeight = 70;

QLabel *makeLabel(QWidget *parent, int pixelSize, const QColor &color, bool bold = false)
{
    auto *label = new QLabel(parent);
    PlainLabel::style(label, pixelSize, color, bold ? QFont::Bold : QFont::Normal);
    return label;
}

// One image serves all four states, so the button looks the same pressed, hovered or disabled.
void setImage(PlainImageButton *button, const QString &name)
{
    button->setImageFromFileNormalName(name, name, name, name);
}

// At least one entry: an empty folder, or one that cannot be listed, is refused.
bool hasEntries(platform::Catalog &catalog, const std::string &folder)
{
    // Reads at most one entry. A null listing, meaning the folder could not be opened, or a read
    // that returns zero both give false.
    const auto listing = catalog.open(folder, true);
    std::vector<platform::Catalog::Entry> first;
    return listing && listing->read(first, 1) > 0;
}

} // namespace

LargeFilesWork::LargeFilesWork(QWidget *host, LargeFileCleanerDeps deps, QObject *parent)
    : QObject(parent), deps_(deps), selection_(std::make_shared<LargeFileSelection>(std::move(deps)))
{
    loadStartPage(host);
    loadListPage(host);
    // The delegate is set only after both pages exist, so selection callbacks always find the
    // widgets built.
    selection_->setDelegate(this);
}

LargeFilesWork::~LargeFilesWork()
{
    // An unfinished scan is stopped before the delegate is cleared. Clearing it keeps the shared
    // selection from calling into this object once it is gone.
    if (isUnfinished_)
        selection_->stopScan();
    selection_->setDelegate(nullptr);
}

QWidget *LargeFilesWork::progressBgView() const
{
    return progressBgView_;
}

QWidget *LargeFilesWork::selectLabelView() const
{
    return selectLabelView_;
}

void LargeFilesWork::loadStartPage(QWidget *host)
{
    aLoadView_ = new QWidget(host);
    aLoadView_->setGeometry(0, 0, pageWidth, pageHeight);
    // Built hidden; the tool controller decides which face shows.
    aLoadView_->hide();

    auto *title = makeLabel(aLoadView_, 22, getColor(51, 51, 51, 1), true);
    title->setText(tr("Large File Cleaner"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 40, pageWidth, 30);
    auto *hint = makeLabel(aLoadView_, 13, getColor(123, 133, 148, 1));
    hint->setText(tr("Drop a folder here, or click Add, to list everything in it, largest first."));
    hint->setAlignment(Qt::AlignCenter);
    hint->setGeometry(0, 76, pageWidth, 20);

    dropImage_ = new HoverImageView(aLoadView_);
    dropImage_->setNormalImage(platform::Bundle::image("lagfile_drop"));
    dropImage_->setHoverImage(platform::Bundle::image("lagfile_drop_hover"));
    dropImage_->setGeometry((pageWidth - 200) / 2, 150, 200, 180);

    // The drop target covers the picture and draws nothing; the picture still hears the
    // pointer come and go, as the target's father.
    dragView_ = new DragOneFileView(dropImage_);
    dragView_->setGeometry(dropImage_->rect());
    dragView_->setDelegate(this);
    dragView_->setCursor(Qt::PointingHandCursor);

    addFileBut_ = new TextImageButton(aLoadView_);
    addFileBut_->setGeometry(flippedRect(pageHeight, QRect(310, 164, 120, 32)));
    addFileBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                            "new_btn_scan_disable");
    addFileBut_->setTextWithName(tr("Add"));
    addFileBut_->setButtonEnabled(true);
    connect(addFileBut_, &QAbstractButton::clicked, this, [this] { selectFileButtonAction(nullptr); });
}

void LargeFilesWork::loadListPage(QWidget *host)
{
    listView_ = new QWidget(host);
    listView_->setGeometry(0, 0, pageWidth, pageHeight);
    listView_->hide();

    backButton_ = new PlainImageButton(listView_);
    backButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                            "btn_detail_back_disable");
    // Centres the 24-pixel back button in the 60-pixel top bar: (60 - 24) / 2 = 18.
    backButton_->move(20, (topBarHeight - 24) / 2);
    backButton_->setEnabled(true);
    connect(backButton_, &QAbstractButton::clicked, this, &LargeFilesWork::backButtonAction);

    folderLabel_ = makeLabel(listView_, 15, getColor(51, 51, 51, 1), true);
    folderLabel_->setGeometry(56, (topBarHeight - 24) / 2, pageWidth - 80, 24);

    model_ = new FileTreeModel(this);
    outlineView_ = new NewOutlineView(listView_);
    outlineView_->setGeometry(0, topBarHeight, pageWidth, pageHeight - topBarHeight - bottomBarHeight);
    outlineView_->setModel(model_);
    outlineView_->setUniformRowHeights(true);
    outlineView_->setTreePosition(FileTreeModel::Name);
    outlineView_->setIconSize(QSize(20, 20));
    outlineView_->setIndentation(16);
    outlineView_->setTextElideMode(Qt::ElideMiddle);
    outlineView_->setSelectionMode(QAbstractItemView::NoSelection);
    outlineView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *header = outlineView_->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // Widths follow FileTreeModel's column order. Only Path stretches, so its 230 is just a
    // starting size, while the other columns keep theirs.
    const int widths[FileTreeModel::ColumnCount] = {60, 230, 100, 230, 60, 60};
    for (int column = 0; column < FileTreeModel::ColumnCount; ++column) {
        header->setSectionResizeMode(column, column == FileTreeModel::Path ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->resizeSection(column, widths[column]);
    }
    // Check boxes are drawn by this cell, which uses the injected clock. Its clicks come back
    // through clickButtonAction.
    selectButton_ = new CheckButtonCell(deps_.clock, this);
    selectButton_->setDelegate(this);
    outlineView_->setItemDelegateForColumn(FileTreeModel::CheckBox, selectButton_);
    outlineView_->setItemDelegateForColumn(FileTreeModel::Name, new FileNameCell(outlineView_));
    connect(outlineView_, &QAbstractItemView::clicked, this, &LargeFilesWork::outlineClicked);
    connect(outlineView_, &QTreeView::expanded, this, &LargeFilesWork::outlineExpanded);
    connect(outlineView_, &QTreeView::collapsed, this, &LargeFilesWork::outlineCollapsed);

    // The header box is a flat 16 by 16 button laid over the header at (23, 5). Its icon follows
    // the state given to changeSelectAllButtonState.
    selectAllButton_ = new QPushButton(header);
    selectAllButton_->setFlat(true);
    selectAllButton_->setGeometry(23, 5, 16, 16);
    selectAllButton_->setIconSize(QSize(16, 16));
    selectAllButton_->setIcon(platform::Bundle::image("checkbox-unsel"));
    selectAllButton_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    connect(selectAllButton_, &QPushButton::clicked, this, &LargeFilesWork::setAllSelectOrNoSelect);

    // Both bottom panels share one rectangle. startScan, endScan and backButtonAction swap which
    // one shows.
    const QRect bottom(0, pageHeight - bottomBarHeight, pageWidth, bottomBarHeight);
    progressBgView_ = new PanelBackdrop(listView_);
    progressBgView_->setGeometry(bottom);
    aProgressView_ = new BarProgressView(progressBgView_);
    aProgressView_->setGeometry(24, 33, 520, 4);
    progressLabel_ = makeLabel(progressBgView_, 13, getColor(51, 51, 51, 1));
    progressLabel_->setGeometry(556, 23, 70, 24);
    pauseButton_ = new PlainImageButton(progressBgView_);
    setPauseImage("pause_normal");
    pauseButton_->move(640, 23);
    connect(pauseButton_, &QAbstractButton::clicked, this, &LargeFilesWork::pauseButtonAction);
    stopScanButton_ = new PlainImageButton(progressBgView_);
    setImage(stopScanButton_, "stop_normal");
    stopScanButton_->move(680, 23);
    stopScanButton_->setToolTip(tr("Stop"));
    connect(stopScanButton_, &QAbstractButton::clicked, this, &LargeFilesWork::stopScanButtonAction);

    selectLabelView_ = new PanelBackdrop(listView_);
    selectLabelView_->setGeometry(bottom);
    selectCountLabel_ = makeLabel(selectLabelView_, 14, getColor(51, 51, 51, 1));
    selectCountLabel_->setGeometry(24, 23, 400, 24);
    deleteButton_ = new TextImageButton(selectLabelView_);
    deleteButton_->setGeometry(pageWidth - 24 - 120, 19, 120, 32);
    deleteButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                              "new_btn_scan_disable");
    deleteButton_->setTextWithName(tr("Delete"));
    // Delete starts off. Only changeSelectAllButtonState turns it on.
    deleteButton_->setButtonEnabled(false);
    connect(deleteButton_, &QAbstractButton::clicked, this, &LargeFilesWork::deleteFiles);
    selectLabelView_->hide();
}

// The stored name records the pause state as shown: pause_normal means running, with the tooltip
// Pause. Any other name gets Resume.
void LargeFilesWork::setPauseImage(const QString &name)
{
    pauseImageName_ = name;
    setImage(pauseButton_, name);
    pauseButton_->setToolTip(name == "pause_normal" ? tr("Pause") : tr("Resume"));
}

void LargeFilesWork::selectFileButtonAction(QObject *)
{
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : listView_->window();
    const OpenPanel panel{tr("Choose a path to search"), tr("Choose"), OpenPanel::Choose::Folder, {}, deps_.home};
    // A chosen folder goes through viewDragAction, so it gets the same entry check as a drop.
    panel.open(*deps_.modal, window, this, [this](const std::string &path) { viewDragAction(path); });
}

void LargeFilesWork::viewDragAction(const std::string &path)
{
    // An empty or unreadable folder is dropped silently, with no scan and no message.
    if (hasEntries(*deps_.catalog, path))
        startScan(path);
}

// Resets the list page before the new scan: the selection line gives way to progress, a new tree
// replaces the old one in the model, the label reads 0%, and the row highlight (-1) and Delete are
// cleared. Only then are the tree handed to the selection, both flags set and the timer started.
void LargeFilesWork::startScan(const std::string &folder)
{
    selectLabelView_->hide();
    progressBgView_->show();
    tree_ = std::make_shared<FileTree>(folder);
    model_->setTree(tree_);
    progressLabel_->setText("0%");
    aProgressView_->changeProgressValue(0);
    folderLabel_->setText(platform::displayPath(folder));
    selectedRow_ = -1;
    outlineView_->setRowNum(-1);
    deleteButton_->setButtonEnabled(false);

    selection_->enumerateRootFileNodes(tree_);
    isScan_ = true;
    isUnfinished_ = true;
    // Every 2000 ms the list reloads and progress is read. This timer and the selection's own
    // reload calls are where reaching 100 is noticed.
    sortTimer_ = deps_.clock->every(refreshMs, this, [this] { reloadTreeList(); });
    if (delegate_)
        delegate_->showDetailPage();
}

void LargeFilesWork::stopTimer()
{
    sortTimer_.stop();
}

// Keeps the user's place across a reload: the scroll position is saved, the model reloads,
// previously expanded folders are reopened, and the scroll is restored.
void LargeFilesWork::reloadTreeList()
{
    if (expanding_) {
        // Once the expansion under way has been handled: the next turn of the main loop.
        platform::Dispatch::mainAsync([this] { reloadTreeList(); }, QPointer<LargeFilesWork>(this));
        return;
    }
    const int scroll = outlineView_->verticalScrollBar()->value();
    model_->reload();
    restoreExpansion();
    outlineView_->verticalScrollBar()->setValue(scroll);
    // Once the scan has ended, the reload is all that happens; progress is read only while it is
    // unfinished.
    if (!isUnfinished_)
        return;
    // A paused scan still shows how far it got, beside the entries it listed.
    const float progress = showScanProgress();
    // While paused, reaching 100 is not acted on until the scan resumes.
    if (!isScan_)
        return;
    stopScanButton_->setEnabled(true);
    stopScanButton_->show();
    // For example, 99.96 already shows as 100.0% in the label, yet the scan does not end until the
    // value itself reaches 100.
    if (progress >= 100)
        endScan();
}

float LargeFilesWork::showScanProgress()
{
    const float progress = selection_->getProgress();
    // One decimal place: 37.5 shows as "37.5%".
    progressLabel_->setText(QString::asprintf("%.1f%%", progress));
    aProgressView_->changeProgressValue(progress);
    return progress;
}

void LargeFilesWork::endScan()
{
    // Clearing isUnfinished_ here means that later reloads only refresh the list.
    isScan_ = false;
    isUnfinished_ = false;
    backButton_->setEnabled(true);
    stopTimer();
    selectLabelView_->show();
    progressBgView_->hide();
    // Entries ticked while the scan was paused still count.
    selection_->changeSelectAllButtonState();
}

void LargeFilesWork::restoreExpansion()
{
    // restoring_ makes outlineExpanded and outlineCollapsed ignore the expansions triggered here.
    // Without it, reopening folders after every reload would push ticks to children again and
    // clear the highlight.
    restoring_ = true;
    for (FileNode *node : model_->expandedNodes())
        outlineView_->expand(model_->indexForNode(node));
    restoring_ = false;
}

void LargeFilesWork::pauseButtonAction()
{
    ScanPauseGate &progress = *deps_.pause;
    // The gate's state before the click decides the branch. A paused scan resumes with the pause
    // image. A running scan pauses with the play image, and its progress is shown at once rather
    // than at the next tick. isContinue runs in both cases, after the flags are set.
    if (progress.isScanPause()) {
        isScan_ = true;
        setPauseImage("pause_normal");
    } else {
        isScan_ = false;
        setPauseImage("play_normal");
        showScanProgress();
    }
    progress.isContinue();
}

void LargeFilesWork::stopScanButtonAction()
{
    stopScanButton_->setEnabled(false);
    stopTimer();
    // The pause is cleared and the image reset before stopScan, so the gate and the button both
    // read not paused for the next scan.
    if (deps_.pause->isScanPause()) {
        setPauseImage("pause_normal");
        deps_.pause->setIsScanPause(false);
    }
    selection_->stopScan();
    stopScanButton_->setEnabled(true);
    // endScan clears isUnfinished_ first, so the reload that follows only refreshes the list and
    // reads no progress.
    endScan();
    reloadTreeList();
}

// Returns to the start page from any state. An unfinished scan is stopped with its pause cleared,
// and the model gets an empty FileTree, releasing the old entries from the view.
void LargeFilesWork::backButtonAction()
{
    // Passing 0, 0 also turns Delete off and sets the line to "Selected: 0 items".
    changeSelectAllButtonState(0, 0);
    if (isUnfinished_) {
        if (deps_.pause->isScanPause()) {
            deps_.pause->setIsScanPause(false);
            setPauseImage("pause_normal");
        }
        selection_->stopScan();
        isScan_ = false;
        isUnfinished_ = false;
        selectLabelView_->show();
        progressBgView_->hide();
    }
    stopTimer();
    tree_ = std::make_shared<FileTree>();
    model_->setTree(tree_);
    if (delegate_)
        delegate_->listFileBackButtonAction();
}

void LargeFilesWork::changeSelectAllButtonState(int state, int count)
{
    selectAllButSt_ = state;
    // 1 means all ticked, 2 means some, and any other value means none.
    const char *image = state == 1 ? "checkbox-checked" : state == 2 ? "checkbox-halfchecked" : "checkbox-unsel";
    selectAllButton_->setIcon(platform::Bundle::image(image));
    // A folder ticked while the scan is paused would take entries the user never saw.
    deleteButton_->setButtonEnabled(state != 0 && !isUnfinished_);
    // For example, state 2 with count 5 while a scan is paused shows a half-checked box and
    // "Selected: 5 items", but Delete stays off.
    selectCountLabel_->setText(tr("Selected: %1 items").arg(count));
}

void LargeFilesWork::setAllSelectOrNoSelect()
{
    // Only a running, unpaused scan blocks this. While paused it acts.
    if (isScan_)
        return;
    LargeFileSelection &controller = *selection_;
    // State 1 unticks everything; state 0 or 2 ticks everything. The icon is set at once, before
    // the selection does its work.
    if (selectAllButSt_ == 1) {
        selectAllButton_->setIcon(platform::Bundle::image("checkbox-unsel"));
        controller.selectAllFileNode(false);
    } else {
        selectAllButton_->setIcon(platform::Bundle::image("checkbox-checked"));
        controller.selectAllFileNode(true);
    }
}

// Toggles a row's tick: state 1 goes to 0, and 0 or 2 (partly ticked) goes to 1. Clicks on an
// entry whose isSystemFile is true, and clicks during an unpaused scan, are ignored.
void LargeFilesWork::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    FileNode *node = model_->nodeForIndex(index);
    if (isScan_ || !node || node->isSystemFile())
        return;
    LargeFileSelection &controller = *selection_;
    node->setState(node->state() == 1 ? 0 : 1);
    // Only an expanded folder pushes its new tick to its children here. A collapsed one gets it in
    // outlineExpanded when opened. The parents are updated from the node in both cases.
    if (node->isExpand())
        controller.changeSelectWithNode(*node, node->state() == 1);
    controller.changeFatherNodeSelectStateWithFileNode(*node);
}

void LargeFilesWork::outlineClicked(const QModelIndex &index)
{
    FileNode *node = model_->nodeForIndex(index);
    if (!node)
        return;
    // Any click on a row highlights it. Beyond that, the reveal column acts for every entry, and
    // preview acts only for files, and only when a delegate is set.
    selectedRow_ = outlineView_->rowForIndex(index);
    outlineView_->setRowNum(selectedRow_);
    if (index.column() == FileTreeModel::OpenFinder)
        selection_->openFileWithFileNode(*node);
    else if (index.column() == FileTreeModel::Pareview && !node->isDirectory() && delegate_)
        delegate_->pereviewFileWithFileNodePath(node->path());
}

void LargeFilesWork::outlineExpanded(const QModelIndex &index)
{
    if (restoring_)
        return;
    FileNode *node = model_->nodeForIndex(index);
    if (!node)
        return;
    selectedRow_ = -1;
    outlineView_->setRowNum(-1);
    node->setIsExpand(true);
    // A fully ticked or unticked folder passes its tick to its children when opened. A partly
    // ticked one (state 2) leaves its children's own ticks alone.
    if (node->state() != 2) {
        // The reload this asks for waits until the view has finished its own expansion.
        expanding_ = true;
        selection_->changeSelectWithNode(*node, node->state() == 1);
        expanding_ = false;
    }
}

void LargeFilesWork::outlineCollapsed(const QModelIndex &index)
{
    if (restoring_)
        return;
    if (FileNode *node = model_->nodeForIndex(index))
        node->setIsExpand(false);
    // The highlight is cleared even when the index maps to no node.
    selectedRow_ = -1;
    outlineView_->setRowNum(-1);
}

void LargeFilesWork::deleteFiles()
{
    // Refuses both a running and a paused, unfinished scan, the same rule that keeps Delete off. A
    // confirmation from the modal window comes back as deleteFileButtonAction.
    if (isScan_ || isUnfinished_)
        return;
    DeleteConfirmWindow confirm(listView_->window());
    confirm.setDelegate(this);
    confirm.runModal();
}

void LargeFilesWork::deleteFileButtonAction()
{
    // The 500 ms wait lets the confirm window close before the progress window opens.
    deps_.clock->after(removeDelayMs, this, [this] { doRemoveAction(); });
}

void LargeFilesWork::doRemoveAction()
{
    if (progress_)
        progress_->deleteLater(); // the window of the previous deletion, long closed
    // Reports that arrive before progress_ is set below are skipped, because
    // changeProgressWithPoint checks progress_ first.
    selection_->deleteFilesWithDic(tree_);
    auto *window = new DeletionProgressWindow(deps_.clock, listView_->window());
    window->setDelegate(this);
    // progress_ is a QPointer, so it reads null once the window has been destroyed.
    progress_ = window;
    window->runModal();
}

void LargeFilesWork::changeProgressWithPoint(int percent, const QString &path)
{
    if (progress_)
        progress_->changeProgressValue(percent, path);
}

void LargeFilesWork::stopRemove()
{
    selection_->stopRemove();
}

void LargeFilesWork::removalFailed(const RemovalFailures &failures)
{
    // Each failure report opens a notice sheet over the list's window, showing the failures' title
    // and detail.
    AlertWindow::openSheet(*deps_.modal, AlertWindow::Kind::Notice, failures.title(), failures.detail(),
                           listView_->window());
}

void LargeFilesWork::removeEnd()
{
    bool empty = true;
    if (tree_) {
        // The roots are read under the tree's own lock. With no tree or no roots left, the page
        // goes back to the start; otherwise the list reloads to drop what was removed.
        auto lock = tree_->lock();
        empty = tree_->roots().empty();
    }
    if (empty)
        backButtonAction();
    else
        reloadTreeList();
}

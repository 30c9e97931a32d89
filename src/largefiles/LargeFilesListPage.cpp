/*
 * Builds the list page: a top bar with a back button and the folder title, and the outline view
 * over a FileTreeModel with a check box cell and a name cell. A header tick button sits over the
 * list, and two panels share the bottom bar: one with scan progress, pause and stop, the other
 * with the selection line and Delete. Model signals drive every refresh, and the page hands the
 * user's actions to the model. restoring_ and expanding_ keep the view's own expand signals and
 * reloads from feeding back into each other.
 */
#include "largefiles/LargeFilesListPage.h"

#include "kit/AlertWindow.h"
#include "kit/BarProgressView.h"
#include "kit/NewOutlineView.h"
#include "kit/PanelBackdrop.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "largefiles/FileNameCell.h"
#include "largefiles/FileTree.h"
#include "largefiles/FileTreeModel.h"
#include "largefiles/LargeFilesPageModel.h"
#include "platform/Bundle.h"
#include "shared/LabelStyle.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
// The outline view fills the height left between these bars: the page height minus 60 minus 70.
constexpr int topBarHeight = 60;
constexpr int bottomBarHeight = 70;

QLabel *makeLabel(QWidget *parent, const char *name, int pixelSize, const QColor &color, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    PlainLabel::style(label, pixelSize, color, bold ? QFont::Bold : QFont::Normal);
    return label;
}

// The same image serves all four button states, so press and hover look unchanged.
PlainImageButton *makeImageButton(QWidget *parent, const char *name, const QString &image)
{
    auto *button = new PlainImageButton(parent);
    button->setObjectName(name);
    button->setImageFromFileNormalName(image, image, image, image);
    return button;
}

} // namespace

LargeFilesListPage::LargeFilesListPage(QWidget *toolArea, LargeFilesPageModel &model)
    : QObject(toolArea), model_(model), view_(new QWidget(toolArea))
{
    view_->setGeometry(0, 0, pageWidth, pageHeight);

    auto *backButton = new PlainImageButton(view_);
    backButton->setObjectName("back");
    backButton->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                           "btn_detail_back_disable");
    // Centred in the top bar: (60 - 24) / 2 = 18.
    backButton->move(20, (topBarHeight - 24) / 2);
    backButton->setEnabled(true);
    connect(backButton, &QAbstractButton::clicked, &model_, &LargeFilesPageModel::goBack);

    folderLabel_ = makeLabel(view_, "folder", 15, getColor(51, 51, 51, 1), true);
    // Starts at x 56, past the back button placed at x 20.
    folderLabel_->setGeometry(56, (topBarHeight - 24) / 2, pageWidth - 80, 24);

    rows_ = new FileTreeModel(this);
    outlineView_ = new NewOutlineView(view_);
    outlineView_->setGeometry(0, topBarHeight, pageWidth, pageHeight - topBarHeight - bottomBarHeight);
    outlineView_->setModel(rows_);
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
    // Starting widths by column; only the Path column stretches to take the rest, and the others
    // stay fixed.
    const int widths[FileTreeModel::ColumnCount] = {60, 230, 100, 230, 60, 60};
    for (int column = 0; column < FileTreeModel::ColumnCount; ++column) {
        header->setSectionResizeMode(column, column == FileTreeModel::Path ? QHeaderView::Stretch : QHeaderView::Fixed);
        header->resizeSection(column, widths[column]);
    }
    // The page is the check box cell's delegate, so clicks come back through clickButtonAction.
    auto *boxCell = new CheckButtonCell(model_.deps().clock, this);
    boxCell->setDelegate(this);
    outlineView_->setItemDelegateForColumn(FileTreeModel::CheckBox, boxCell);
    outlineView_->setItemDelegateForColumn(FileTreeModel::Name, new FileNameCell(outlineView_));
    connect(outlineView_, &QAbstractItemView::clicked, this, &LargeFilesListPage::rowClicked);
    connect(outlineView_, &QTreeView::expanded, this, &LargeFilesListPage::rowExpanded);
    connect(outlineView_, &QTreeView::collapsed, this, &LargeFilesListPage::rowCollapsed);

    // A child of the header view, so it sits over the check box column's header at (23, 5).
    headerBox_ = new QPushButton(header);
    headerBox_->setObjectName("selectAll");
    headerBox_->setFlat(true);
    headerBox_->setGeometry(23, 5, 16, 16);
    headerBox_->setIconSize(QSize(16, 16));
    headerBox_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    connect(headerBox_, &QPushButton::clicked, &model_, &LargeFilesPageModel::clickHeaderBox);

    // Both panels take the same rectangle; showScan keeps just one of them visible.
    const QRect bottom(0, pageHeight - bottomBarHeight, pageWidth, bottomBarHeight);
    buildProgressArea(bottom);
    buildSelectionArea(bottom);

    connect(&model_, &LargeFilesPageModel::listChanged, this, &LargeFilesListPage::reloadList);
    connect(&model_, &LargeFilesPageModel::scanChanged, this, &LargeFilesListPage::showScan);
    connect(&model_, &LargeFilesPageModel::progressChanged, this, &LargeFilesListPage::showProgress);
    connect(&model_, &LargeFilesPageModel::ticksChanged, this, &LargeFilesListPage::showTicks);
    connect(&model_, &LargeFilesPageModel::deletionStarted, this, &LargeFilesListPage::openProgressWindow);
    connect(&model_, &LargeFilesPageModel::deletionProgress, this, [this](int percent, const QString &path) {
        // The QPointer is null once the window is gone, and progress is then dropped.
        if (progressWindow_)
            progressWindow_->changeProgressValue(percent, path);
    });
    connect(&model_, &LargeFilesPageModel::notRemoved, this, [this](const RemovalFailures &failures) {
        // Opens a notice sheet on the page's window with the failures' title and detail.
        AlertWindow::openSheet(*model_.deps().modal, AlertWindow::Kind::Notice, failures.title(), failures.detail(),
                               view_->window());
    });
    // Sets the panels and the header box for the model's state at construction.
    showScan();
    showTicks();
}

void LargeFilesListPage::buildProgressArea(const QRect &bottom)
{
    progressArea_ = new PanelBackdrop(view_);
    progressArea_->setObjectName("progressArea");
    progressArea_->setGeometry(bottom);
    progressBar_ = new BarProgressView(progressArea_);
    progressBar_->setGeometry(24, 33, 520, 4);
    progressLabel_ = makeLabel(progressArea_, "progress", 13, getColor(51, 51, 51, 1));
    progressLabel_->setGeometry(556, 23, 70, 24);
    pauseButton_ = makeImageButton(progressArea_, "pause", "pause_normal");
    pauseButton_->move(640, 23);
    connect(pauseButton_, &QAbstractButton::clicked, &model_, &LargeFilesPageModel::pauseOrResume);
    auto *stopButton = makeImageButton(progressArea_, "stop", "stop_normal");
    stopButton->move(680, 23);
    stopButton->setToolTip(tr("Stop"));
    connect(stopButton, &QAbstractButton::clicked, &model_, &LargeFilesPageModel::stopScan);
}

void LargeFilesListPage::buildSelectionArea(const QRect &bottom)
{
    selectionArea_ = new PanelBackdrop(view_);
    selectionArea_->setObjectName("selectionArea");
    selectionArea_->setGeometry(bottom);
    selectionLabel_ = makeLabel(selectionArea_, "selection", 14, getColor(51, 51, 51, 1));
    selectionLabel_->setGeometry(24, 23, 400, 24);
    deleteButton_ = new TextImageButton(selectionArea_);
    deleteButton_->setObjectName("delete");
    deleteButton_->setGeometry(pageWidth - 24 - 120, 19, 120, 32);
    deleteButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                              "new_btn_scan_disable");
    deleteButton_->setTextWithName(tr("Delete"));
    connect(deleteButton_, &QAbstractButton::clicked, this, &LargeFilesListPage::askToDelete);
}

// Called on every listChanged, which the model emits on each refresh tick while scanning.
void LargeFilesListPage::reloadList()
{
    if (expanding_) {
        // Once the view has finished the expansion under way: the next turn of the loop.
        QMetaObject::invokeMethod(this, &LargeFilesListPage::reloadList, Qt::QueuedConnection);
        return;
    }
    // A different tree is just handed to the rows with a new title; expansion and scroll are
    // restored only when the same tree reloads.
    if (rows_->tree() != model_.tree()) {
        rows_->setTree(model_.tree());
        folderLabel_->setText(model_.folderTitle());
        clearHighlight();
        return;
    }
    // The scroll position is read before the rows are rebuilt and set back after the expanded
    // nodes are opened again.
    const int scroll = outlineView_->verticalScrollBar()->value();
    rows_->reload();
    restoreExpansion();
    outlineView_->verticalScrollBar()->setValue(scroll);
}

void LargeFilesListPage::restoreExpansion()
{
    // Set while the page itself expands nodes, so rowExpanded does not pass those expansions on to
    // the model.
    restoring_ = true;
    for (FileNode *node : rows_->expandedNodes())
        outlineView_->expand(rows_->indexForNode(node));
    restoring_ = false;
}

void LargeFilesListPage::showScan()
{
    // The progress panel shows while the scan is unfinished, the selection panel after.
    progressArea_->setVisible(model_.isUnfinished());
    selectionArea_->setVisible(!model_.isUnfinished());
    const bool paused = model_.isPaused();
    // A paused scan shows the play image and a Resume tip.
    const QString image = paused ? "play_normal" : "pause_normal";
    pauseButton_->setImageFromFileNormalName(image, image, image, image);
    pauseButton_->setToolTip(paused ? tr("Resume") : tr("Pause"));
}

void LargeFilesListPage::showProgress()
{
    progressLabel_->setText(model_.progressText());
    progressBar_->changeProgressValue(model_.progress());
}

void LargeFilesListPage::showTicks()
{
    const auto state = model_.headerState();
    // All shows checked, Some shows half checked, and anything else shows unchecked.
    const char *image = state == LargeFilesPageModel::All    ? "checkbox-checked"
                        : state == LargeFilesPageModel::Some ? "checkbox-halfchecked"
                                                             : "checkbox-unsel";
    headerBox_->setIcon(platform::Bundle::image(image));
    // Delete follows canDelete, so it stays off while the scan is unfinished or nothing is ticked.
    deleteButton_->setButtonEnabled(model_.canDelete());
    selectionLabel_->setText(model_.selectionText());
}

void LargeFilesListPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // nodeForIndex may yield null; clickBox ignores a null node.
    model_.clickBox(rows_->nodeForIndex(index));
}

void LargeFilesListPage::rowClicked(const QModelIndex &index)
{
    FileNode *node = rows_->nodeForIndex(index);
    if (!node)
        return;
    // Highlights the clicked row; only the OpenFinder column also reveals the entry.
    outlineView_->setRowNum(outlineView_->rowForIndex(index));
    if (index.column() == FileTreeModel::OpenFinder)
        model_.reveal(*node);
}

void LargeFilesListPage::rowExpanded(const QModelIndex &index)
{
    if (restoring_)
        return;
    // Any expansion or collapse made by the user drops the row highlight.
    clearHighlight();
    // The reload this asks for waits until the view has finished its own expansion.
    expanding_ = true;
    model_.expanded(rows_->nodeForIndex(index));
    expanding_ = false;
}

void LargeFilesListPage::rowCollapsed(const QModelIndex &index)
{
    if (restoring_)
        return;
    clearHighlight();
    model_.collapsed(rows_->nodeForIndex(index));
}

void LargeFilesListPage::clearHighlight()
{
    outlineView_->setRowNum(-1);
}

void LargeFilesListPage::askToDelete()
{
    // Nothing opens when the model would refuse the deletion anyway.
    if (!model_.canDelete())
        return;
    // A modal confirmation with this page as delegate; deleteFileButtonAction is what starts the
    // deletion.
    DeleteConfirmWindow confirm(view_->window());
    confirm.setDelegate(this);
    confirm.runModal();
}

void LargeFilesListPage::deleteFileButtonAction()
{
    model_.deleteTicked();
}

void LargeFilesListPage::openProgressWindow()
{
    if (progressWindow_)
        progressWindow_->deleteLater(); // the window of the previous deletion, long closed
    // A new modal window per deletion, with this page as delegate; deletionProgress updates reach
    // it through progressWindow_.
    auto *window = new DeletionProgressWindow(model_.deps().clock, view_->window());
    window->setDelegate(this);
    progressWindow_ = window;
    window->runModal();
}

void LargeFilesListPage::stopRemove()
{
    // Called through the progress window's delegate; asks the model to stop the running removal.
    model_.stopDeletion();
}

void LargeFilesListPage::removeEnd()
{
    // Lets the model choose between going back and refreshing the list once the deletion has
    // ended.
    model_.deletionEnded();
}

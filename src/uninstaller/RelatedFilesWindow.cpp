/*
 * A dialog that lists the related files, removes the ticked ones and follows that removal. Tick
 * clicks come from the CheckButtonCell delegate and go into the model; the dialog keeps expansion
 * intact and keeps the Uninstall button in step with the ticks. Uninstall closes the dialog and
 * schedules doRemove(). doRemove() makes one UninstallRemover, with a Reports object that carries
 * the worker's reports to the main thread. Those reports update tally_, summary_ and the modal
 * progress window. uninstallEnd(), called from the progress window, clears the model, drops the
 * executor and tells the page.
 */
#include "uninstaller/RelatedFilesWindow.h"

#include "kit/BarProgressView.h"
#include "kit/CheckButtonCell.h"
#include "kit/CustomOutlineView.h"
#include "kit/ImageAndTextCell.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/Clock.h"
#include "platform/DisplayPath.h"
#include "shared/LabelStyle.h"
#include "shared/SizeText.h"
#include "uninstaller/RelatedFilesCleanDelegate.h"
#include "uninstaller/RelatedFilesOutlineModel.h"
#include "uninstaller/UninstallRemover.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

// Dialog size and outer margin in pixels; every geometry below is worked out from them.
constexpr int contentWidth = 640;
constexpr int contentHeight = 440;
constexpr int margin = 24;

} // namespace

// Hands the executor's reports to the window on the main thread through the executor's run;
// reports that come after the window went are dropped.
class RelatedFilesWindow::Reports : public UninstallRemoverDelegate {
public:
    Reports(RelatedFilesWindow *window, const UninstallRemover &executor) : window_(window), executor_(executor) {}

    void willRemove(const platform::Run &run, const AppItem &item) override
    {
        // Each closure captures its arguments by value, so it does not refer to the worker's call
        // arguments when it runs later on the main thread.
        executor_.handBack(run, window_, [window = window_, item] { window->willRemove(item); });
    }
    void deleteRelatedFile(const platform::Run &run, const AppItem &item, bool wasGone) override
    {
        executor_.handBack(run, window_,
                           [window = window_, item, wasGone] { window->deleteRelatedFile(item, wasGone); });
    }
    void deleteRelatedFileFail(const platform::Run &run, const AppItem &item, const QString &reason) override
    {
        executor_.handBack(run, window_,
                           [window = window_, item, reason] { window->deleteRelatedFileFail(item, reason); });
    }
    void removalEnded(const platform::Run &run, bool stopped) override
    {
        executor_.handBack(run, window_, [window = window_, stopped] { window->removalEnded(stopped); });
    }

private:
    // Made on the main thread; the worker only copies it, the main thread looks through it.
    const QPointer<RelatedFilesWindow> window_;
    // Lives while its worker reports: the worker holds it.
    const UninstallRemover &executor_;
};

// buildWindow() runs in the body, after deps_ is set, because it hands deps_.clock to the tick
// cell.
RelatedFilesWindow::RelatedFilesWindow(std::vector<std::vector<AppItem>> groups, UninstallerDeps deps, QWidget *parent)
    : ShellDialog(parent),
      model_(new RelatedFilesOutlineModel(std::move(groups), this)),
      outlineView_(new CustomOutlineView(contentView())),
      cancelButton_(new TextImageButton(contentView())),
      uninstallButton_(new TextImageButton(contentView())),
      deps_(std::move(deps))
{
    buildWindow();
}

// Defined here, where UninstallRemover and Reports are complete types, so their smart pointers can
// be destroyed.
RelatedFilesWindow::~RelatedFilesWindow() = default;

void RelatedFilesWindow::buildWindow()
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));

    auto *title =
        PlainLabel::make(contentView(), QRect(margin, 14, contentWidth - 2 * margin, 22), 15, getColor(51, 51, 51, 1));
    title->setText(tr("Review the files to remove"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    PlainLabel::make(contentView(), QRect(margin, 38, contentWidth - 2 * margin, 18), 12, getColor(123, 133, 148, 1),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     tr("The applications and the files they left behind. Untick what you want to keep."));

    // Height 440 - 66 - 32 - 48 + 8 = 302, so the view ends at y 368, 16 pixels above the buttons
    // at y 384.
    outlineView_->setGeometry(margin, 66, contentWidth - 2 * margin, contentHeight - 66 - 32 - 2 * margin + 8);
    outlineView_->setModel(model_);
    outlineView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outlineView_->setSelectionMode(QAbstractItemView::NoSelection);
    outlineView_->setFocusPolicy(Qt::NoFocus);
    outlineView_->setExpandsOnDoubleClick(false);
    outlineView_->setUniformRowHeights(true);
    outlineView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *header = outlineView_->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // The name column stretches: 592 - 64 - 110 = 418 pixels.
    header->resizeSection(RelatedFilesOutlineModel::CheckBox, 64);
    header->setSectionResizeMode(RelatedFilesOutlineModel::Name, QHeaderView::Stretch);
    header->resizeSection(RelatedFilesOutlineModel::Size, 110);
    // The tick cell calls clickButtonAction() back on this window.
    auto *tick = new CheckButtonCell(deps_.clock, this);
    tick->setDelegate(this);
    outlineView_->setItemDelegateForColumn(RelatedFilesOutlineModel::CheckBox, tick);
    outlineView_->setItemDelegateForColumn(
        RelatedFilesOutlineModel::Name,
        new ImageAndTextCell(
            {.iconSize = {24, 24}, .iconOffset = {3, 0}, .stripWidth = 27, .textInset = 8, .childIndent = 20}, this));
    connect(outlineView_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { outlineView_->setRowNum(outlineView_->rowForIndex(index)); });
    connect(outlineView_, &QAbstractItemView::doubleClicked, this, &RelatedFilesWindow::openOrClose);
    // Expands only the first group; items have no children, so nothing below it opens.
    if (model_->rowCount() > 0)
        outlineView_->expandRecursively(model_->index(0, 0));

    // Cancel at x 640 - 24 - 220 - 12 = 384 and Uninstall at x 506, both at y 384, with a 12-pixel
    // gap between them.
    cancelButton_->setGeometry(contentWidth - margin - 2 * 110 - 12, contentHeight - margin - 32, 110, 32);
    cancelButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    cancelButton_->setTextWithName(tr("Cancel"));
    cancelButton_->setButtonEnabled(true);
    connect(cancelButton_, &QAbstractButton::clicked, this, &RelatedFilesWindow::clickedCancelBtn);
    uninstallButton_->setGeometry(contentWidth - margin - 110, contentHeight - margin - 32, 110, 32);
    uninstallButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    uninstallButton_->setTextWithName(tr("Uninstall"));
    // Enabled when any item is ticked, which at the start means when any group is non-empty.
    uninstallButton_->setButtonEnabled(!model_->selectDeletePath().empty());
    connect(uninstallButton_, &QAbstractButton::clicked, this, &RelatedFilesWindow::clickedDeleteBtn);
}

void RelatedFilesWindow::openOrClose(const QModelIndex &index)
{
    // Only column 0 carries children, so the toggle is done on that cell of the clicked row.
    const QModelIndex row = index.siblingAtColumn(0);
    outlineView_->setExpanded(row, !outlineView_->isExpanded(row));
}

void RelatedFilesWindow::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // Marks the row in the view, then toggles its tick.
    outlineView_->setRowNum(outlineView_->rowForIndex(index));
    selectRemoveLanguage(index);
}

void RelatedFilesWindow::selectRemoveLanguage(const QModelIndex &index)
{
    // The model is reset: keep what was open.
    std::vector<bool> expanded;
    // Reads each group's expansion before the model reset collapses it; a toggle leaves the group
    // rows unchanged, so the same rows get the state back.
    for (int row = 0; row < model_->rowCount(); ++row)
        expanded.push_back(outlineView_->isExpanded(model_->index(row, 0)));
    model_->selectRemoveLanguage(index.siblingAtColumn(0));
    for (int row = 0; row < int(expanded.size()); ++row)
        outlineView_->setExpanded(model_->index(row, 0), expanded[size_t(row)]);
    // Keeps the button in step with the ticks, so Uninstall is off when nothing is ticked.
    uninstallButton_->setButtonEnabled(!model_->selectDeletePath().empty());
}

void RelatedFilesWindow::clickedCancelBtn()
{
    closeWindow();
}

void RelatedFilesWindow::clickedDeleteBtn()
{
    if (model_->selectDeletePath().empty())
        return;
    // The dialog closes first; removal starts removeDelayMs later through the context's clock,
    // with this window as the context object.
    closeWindow();
    deps_.clock->after(removeDelayMs, this, [this] { doRemove(); });
}

void RelatedFilesWindow::doRemove()
{
    const std::vector<AppItem> &selected = model_->selectDeletePath();
    if (selected.empty())
        return;
    // Made on the first removal only. Reports keeps a reference to the executor, so the executor
    // is made first.
    if (!deleteExecutor_) {
        deleteExecutor_ = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, deps_);
        reports_ = std::make_shared<Reports>(this, *deleteExecutor_);
        deleteExecutor_->setDelegate(reports_);
    }
    // The ticked items group by group, each group in its own order: an application goes
    // before its files, which stay when it stays.
    std::vector<std::vector<AppItem>> groups;
    // The summary starts empty for each removal.
    summary_ = UninstallSummary();
    for (const std::vector<AppItem> &group : model_->allRelatedFiles()) {
        std::vector<AppItem> ticked;
        // Group order is used, not selected_'s ticking order. An application that was unticked and
        // ticked again sits last in selected_ but still goes before its files here.
        for (const AppItem &item : group)
            if (std::find(selected.begin(), selected.end(), item) != selected.end())
                ticked.push_back(item);
        // The summary gets both the whole group and its ticked part, so it can say what stayed.
        summary_.addGroup(group, ticked);
        groups.push_back(std::move(ticked));
    }
    // The count the executor returns becomes the total the tally measures progress against.
    showProgress(deleteExecutor_->executeDelete(groups));
}

void RelatedFilesWindow::stopRemoval()
{
    if (deleteExecutor_)
        deleteExecutor_->stop();
}

void RelatedFilesWindow::showProgress(int count)
{
    // A fresh tally for this run's count.
    tally_ = UninstallTally(count);
    // Parented to the dialog's parent, since this dialog is already closed.
    uninstallPWC_ = std::make_unique<UninstallProgressWindow>(parentWidget());
    uninstallPWC_->setDelegate(this);
    uninstallPWC_->runModal();
}

void RelatedFilesWindow::willRemove(const AppItem &item)
{
    // Reports that come before any progress window exists are ignored.
    if (!uninstallPWC_)
        return;
    // Integer percent of items done: 3 of 8 gives 37. A count of zero gives 0 rather than a
    // division by zero.
    const int percent = tally_.allSelectCount() > 0 ? tally_.deleteCount() * 100 / tally_.allSelectCount() : 0;
    // Managed items show their name and source; other items show their path.
    const QString shown = item->isManaged()
                              ? QStringLiteral("%1 (%2)").arg(item->name, UninstallItem::sourceText(item->source))
                              : platform::displayPath(item->path);
    uninstallPWC_->changeProgressValue(percent, shown);
}

void RelatedFilesWindow::deleteRelatedFile(const AppItem &item, bool wasGone)
{
    if (!uninstallPWC_)
        return;
    summary_.removed(item);
    // An item that was already gone frees no bytes, so it counts with size 0.
    const int percent = tally_.deleteRelatedFile(wasGone ? 0 : SizeText::parse(item->size));
    uninstallPWC_->aProgressView()->changeProgressValue(static_cast<float>(percent));
}

void RelatedFilesWindow::deleteRelatedFileFail(const AppItem &item, const QString &reason)
{
    if (!uninstallPWC_)
        return;
    summary_.failed(item, reason);
    const int percent = tally_.deleteRelatedFileFail();
    uninstallPWC_->aProgressView()->changeProgressValue(static_cast<float>(percent));
}

void RelatedFilesWindow::removalEnded(bool stopped)
{
    if (!uninstallPWC_)
        return;
    summary_.ended(stopped);
    // A full success only updates the freed amount; otherwise the per-application summary text is
    // shown.
    if (summary_.isComplete())
        uninstallPWC_->changeLabel(tally_.freedMegabytes());
    else
        uninstallPWC_->showSummary(summary_.text(), tally_.freedMegabytes());
}

void RelatedFilesWindow::uninstallEnd()
{
    // The outline is emptied and the executor released before the page is told, and the dialog
    // closes last.
    model_->clear();
    // The right of this uninstall ends with it.
    deleteExecutor_.reset();
    if (delegate_)
        delegate_->completeCleanRelatedFiles();
    clickedCancelBtn();
}

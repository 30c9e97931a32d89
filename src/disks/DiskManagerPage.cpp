/*
 * Drives the Disk Manager page. The model's volumesReloaded signal reloads the table, which asks
 * this page for row counts, heights and row widgets built from the model's VolumeRecords. A
 * selected row's button or a right-click menu item runs act with the action's index, which either
 * calls the model or opens a dialog. The dialogs call back through the delegate methods, which
 * pass their answers to the model. The model's First Aid signals update the dialog held at the
 * time, and each slot holds at most one dialog, swapped through replaceDialog.
 */
#include "disks/DiskManagerPage.h"

#include "disks/ActionEndDialog.h"
#include "disks/RepairDiskCell.h"
#include "disks/VolumeIconTitleCell.h"
#include "disks/VolumeTextCell.h"
#include "kit/PlainLabel.h"
#include "kit/RoundedTextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "shared/LabelStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

constexpr int margin = 24;
constexpr int tableTop = 84;

// A dialog in hand may still be inside its modal session: the one it replaces goes once
// control is back in the event loop.
template <typename Dialog> void replaceDialog(std::unique_ptr<Dialog> &slot, Dialog *fresh)
{
    // release comes first so the unique_ptr stops owning the old dialog, and deleteLater then
    // frees it from the event loop; the fresh dialog is owned at once.
    if (slot)
        slot.release()->deleteLater();
    slot.reset(fresh);
}

} // namespace

DiskManagerPage::DiskManagerPage(DiskManagerDeps deps, QObject *parent) : QObject(parent), model_(std::move(deps), this)
{
    // The view must exist before the table is given its data source and delegate.
    buildView();
    table_->setDataSource(this);
    table_->setListDelegate(this);
    connect(&model_, &DiskManagerPageModel::volumesReloaded, this, &DiskManagerPage::showVolumes);
    connect(&model_, &DiskManagerPageModel::notice, this, &DiskManagerPage::showNotice);
    connect(&model_, &DiskManagerPageModel::formatEnded, this, [this] {
        if (formatDialog_)
            formatDialog_->finishFormat();
    });
    connect(&model_, &DiskManagerPageModel::firstAidOutput, this, [this](const QString &text, int chunks) {
        if (firstAidOutput_) {
            firstAidOutput_->changeShowOutPut(text);
            // The progress value is the count of output chunks received so far.
            firstAidOutput_->setProgressValue(float(chunks));
        }
    });
    connect(&model_, &DiskManagerPageModel::firstAidNeedsUnmount, this, [this] {
        if (firstAidOutput_)
            firstAidOutput_->offerUnmount();
    });
    connect(&model_, &DiskManagerPageModel::firstAidFinished, this, [this](bool ok, const QString &failure) {
        if (!firstAidOutput_)
            return;
        // The failure text is shown only when the run failed, but the end marker is set in both
        // cases.
        if (!ok)
            firstAidOutput_->showFailure(failure);
        firstAidOutput_->setProgressValue(FirstAidOutputDialog::endMarker);
    });
}

DiskManagerPage::~DiskManagerPage()
{
    // The model's signals are cut from this page first, so none reaches the handlers above during
    // the rest of teardown.
    model_.disconnect(this);
    // The dialogs are children of the page's window: they go before it.
    renameDialog_.reset();
    formatDialog_.reset();
    noticeDialog_.reset();
    firstAidDialog_.reset();
    firstAidOutput_.reset();
    // view_ is a QPointer, so it is null if the widget is already gone; a widget that has a parent
    // is left to that parent to delete.
    if (view_ && !view_->parent())
        delete view_;
}

void DiskManagerPage::buildView()
{
    view_ = new QWidget;
    view_->resize(kToolPageWidth, kToolPageHeight);
    QWidget *panel = ToolPanel::make(view_);
    auto *title = PlainLabel::make(panel, QRect(margin, 22, 400, 30), 22, getColor(51, 51, 51, 1));
    title->setText(tr("Disk Manager"));
    PlainLabel::style(title, 22, getColor(51, 51, 51, 1), QFont::Bold);
    PlainLabel::make(panel, QRect(margin, 54, 600, 20), 13, getColor(123, 133, 148, 1),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Open, mount, eject, rename, format and check your disks and volumes."));
    table_ = new VolumeTableView(panel);
    // The table fills the panel below tableTop, with a 10-pixel margin on the left, right and
    // bottom.
    table_->setGeometry(10, tableTop, kToolPageWidth - 20, kToolPageHeight - tableTop - 10);
}

void DiskManagerPage::showVolumes()
{
    // The empty text and the selection are set before reloadData, so the rebuilt rows see the new
    // selected row.
    table_->setEmptyText(model_.emptyText());
    table_->setSelectNum(model_.selectedRow());
    table_->reloadData();
}

// --- Table ---

int DiskManagerPage::numberOfRowsInTableView() const
{
    return model_.rowCount();
}

int DiskManagerPage::heightOfRow(int row) const
{
    // The selected row is twice as tall (88 against 44) to hold its action buttons.
    return row == model_.selectedRow() ? selectedRowHeight : rowHeight;
}

bool DiskManagerPage::shouldSelectRow(int row)
{
    // When the model refuses, the table's selection is left as it was.
    if (!model_.select(row))
        return false;
    table_->setSelectNum(row);
    // The reload lets the old selected row shrink back and the new one grow with its buttons.
    table_->reloadData();
    return true;
}

QWidget *DiskManagerPage::viewForRow(int row)
{
    if (model_.isHeaderRow(row))
        return RepairDiskCell::header(model_.headerTitle(row));
    const VolumeRecord *volume = model_.volumeAtRow(row);
    // A row that is neither a header nor a volume yields no widget.
    if (!volume)
        return nullptr;
    const bool selected = row == model_.selectedRow();
    // Volume rows are 10 pixels narrower than the table.
    auto *view = RepairDiskCell::volume(table_->width() - 10, selected);
    fillVolumeRow(view, *volume, selected);
    return view;
}

void DiskManagerPage::fillVolumeRow(RepairDiskCell *view, const VolumeRecord &volume, bool selected)
{
    view->nameCell()->setImage(platform::Bundle::image(DiskManagerPageModel::iconName(volume), QSize(40, 40)));
    view->nameCell()->setTitle(volume.volumeName);
    view->nameCell()->setToolTip(volume.volumeName);
    view->typeField()->setText(volume.diskType);
    view->typeField()->setToolTip(volume.diskType);
    // Both are size texts of our own making, never names: safe to set as markup.
    view->sizeField()->setText(
        QStringLiteral(
            "<span style=\"color:#7b8594\"><span style=\"font-size:13px; color:#333333\">%1</span> / %2</span>")
            .arg(volume.volumeFreeSize, volume.volumeTotalSize));
    view->sizeField()->setToolTip(QStringLiteral("%1 / %2").arg(volume.volumeFreeSize, volume.volumeTotalSize));
    if (!selected)
        return;

    // Indexed by DiskManagerPageModel::Action, so this order must match the enum, the model's
    // action states and RepairDiskCell's buttons.
    static const char *const titles[DiskManagerPageModel::ActionCount] = {
        QT_TR_NOOP("Rename"), QT_TR_NOOP("Format"), QT_TR_NOOP("Eject"),
        QT_TR_NOOP("Open"),   QT_TR_NOOP("Mount"),  QT_TR_NOOP("First Aid"),
    };
    // One enabled flag per action, read by index up to ActionCount.
    const std::vector<bool> states = model_.selectedActionStates();
    for (int n = 0; n < DiskManagerPageModel::ActionCount; ++n) {
        RoundedTextImageButton *button = view->button(RepairDiskCell::Button(n));
        button->setTextWithName(tr(titles[n]), 12);
        button->setButtonEnabled(states[n]);
        // Queued: an action may open a dialog, and a refresh during it rebuilds this row.
        connect(
            button, &QAbstractButton::clicked, this, [this, n] { act(n); }, Qt::QueuedConnection);
    }
}

void DiskManagerPage::listRightMouseDown(int row, const QPoint &globalPos)
{
    if (!model_.volumeAtRow(row))
        return;
    // The row is selected first, so the menu's actions, which act on the model's selected volume,
    // act on the clicked row.
    if (row != model_.selectedRow())
        shouldSelectRow(row);
    // A menu left from an earlier right click is deleted later. A menu that closes deletes itself,
    // which nulls the QPointer.
    if (volumeMenu_)
        volumeMenu_->deleteLater();
    volumeMenu_ = new QMenu(view_);
    volumeMenu_->setAttribute(Qt::WA_DeleteOnClose);
    static const char *const titles[DiskManagerPageModel::ActionCount] = {
        QT_TR_NOOP("Rename..."), QT_TR_NOOP("Format..."), QT_TR_NOOP("Eject"),
        QT_TR_NOOP("Open"),      QT_TR_NOOP("Mount"),     QT_TR_NOOP("First Aid..."),
    };
    const std::vector<bool> states = model_.selectedActionStates();
    for (int n = 0; n < DiskManagerPageModel::ActionCount; ++n) {
        QAction *action = volumeMenu_->addAction(tr(titles[n]));
        action->setEnabled(states[n]);
        // Queued, as the row's buttons are: an action may open a modal dialog.
        connect(
            action, &QAction::triggered, this, [this, n] { act(n); }, Qt::QueuedConnection);
    }
    // popup returns at once; the menu doesn't block.
    volumeMenu_->popup(globalPos);
}

// --- Actions ---

void DiskManagerPage::act(int action)
{
    // Values follow DiskManagerPageModel::Action; an unknown value does nothing.
    switch (action) {
    case DiskManagerPageModel::Rename:
        showRenameDialog();
        break;
    case DiskManagerPageModel::Format:
        showFormatDialog();
        break;
    case DiskManagerPageModel::Eject:
        model_.eject();
        break;
    case DiskManagerPageModel::Open:
        model_.open();
        break;
    case DiskManagerPageModel::Mount:
        model_.mountOrUnmount();
        break;
    case DiskManagerPageModel::FirstAid:
        showFirstAidDialog();
        break;
    }
}

void DiskManagerPage::showNotice(const QString &title, const QString &detail)
{
    // The dialog is parented to the page's window when the page has one, and is top-level
    // otherwise.
    replaceDialog(noticeDialog_, new ActionEndDialog(title, detail, view_ ? view_->window() : nullptr));
    noticeDialog_->runModal();
}

void DiskManagerPage::showRenameDialog()
{
    // A null record from the model means no dialog opens.
    const VolumeRecord *volume = model_.askRename();
    if (!volume)
        return;
    replaceDialog(renameDialog_, new RenameDialog(view_->window()));
    renameDialog_->setDelegate(this);
    // The name field starts with the current volume name.
    renameDialog_->inputName()->setText(volume->volumeName);
    renameDialog_->runModal();
}

void DiskManagerPage::confirmRename(const QString &name)
{
    model_.rename(name);
}

void DiskManagerPage::showFormatDialog()
{
    const VolumeRecord *volume = model_.askFormat();
    if (!volume)
        return;
    // The dialog gets the clock and system version from the page's deps, so test doubles reach it
    // as well.
    replaceDialog(formatDialog_, new FormatDialog(model_.deps().clock, model_.deps().systemVersion, view_->window()));
    formatDialog_->setDelegate(this);
    formatDialog_->setName(volume->volumeName, volume->diskType);
    formatDialog_->runModal();
}

void DiskManagerPage::makeSureToFormatSelectVolumeWithName(const QString &name, const QString &type)
{
    model_.format(name, type);
}

// --- First Aid ---

void DiskManagerPage::showFirstAidDialog()
{
    const VolumeRecord *volume = model_.askFirstAid();
    if (!volume)
        return;
    replaceDialog(firstAidDialog_, new FirstAidDialog(view_->window()));
    firstAidDialog_->setDelegate(this);
    firstAidDialog_->changeAidDiskName(volume->volumeName);
    firstAidDialog_->runModal();
}

void DiskManagerPage::checkDiskAction()
{
    // After the question's own session has ended.
    QMetaObject::invokeMethod(
        this, [this] { startFirstAid(false); }, Qt::QueuedConnection);
}

void DiskManagerPage::repairDiskAction()
{
    QMetaObject::invokeMethod(
        this, [this] { startFirstAid(true); }, Qt::QueuedConnection);
}

void DiskManagerPage::startFirstAid(bool repair, bool unmountFirst)
{
    // The model starts the check or repair and returns the volume it works on; on null, no output
    // window opens.
    const VolumeRecord *volume = model_.startFirstAid(repair, unmountFirst);
    if (!volume)
        return;
    replaceDialog(firstAidOutput_, new FirstAidOutputDialog(volume->volumeName, view_->window()));
    firstAidOutput_->setDelegate(this);
    firstAidOutput_->runModal();
}

void DiskManagerPage::completeChosen()
{
    model_.refresh();
}

// Restarts a verify, not a repair, with the volume unmounted first.
void DiskManagerPage::unmountAndVerifyAction()
{
    // After the output window's own session has ended.
    QMetaObject::invokeMethod(
        this, [this] { startFirstAid(false, true); }, Qt::QueuedConnection);
}

void DiskManagerPage::outputWindowClosed()
{
    // Closing the output window stops any First Aid run still going.
    model_.stopFirstAid();
}

/*
 * Builds the First Aid confirmation dialog, with a bold title naming the volume, an explanation,
 * and Cancel, Verify and Run buttons along the bottom. Verify and Run close the dialog and then
 * tell the delegate which action was chosen; Cancel only closes it.
 */
#include "DiskManager/FristAidViewController.h"

#include "DiskManager/DiskDialogButton.h"
#include "Public/CommUti.h"
#include "Public/PlainLabel.h"
#include "Public/TextImageButton.h"

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 150;

} // namespace

FristAidViewController::FristAidViewController(QWidget *parent) : ShellDialog(parent)
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 28));
    topLabel_ = PlainLabel::make(contentView(), QRect(24, 20, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1));
    PlainLabel::style(topLabel_, 15, getColor(51, 51, 51, 1), QFont::Bold);
    PlainLabel::make(contentView(), QRect(24, 48, contentWidth - 48, 40), 13, getColor(123, 133, 148, 1),
                     Qt::AlignLeft | Qt::AlignTop,
                     tr("Verify checks the volume for errors; Run also repairs what it finds."))
        ->setWordWrap(true);

    // 150 − 20 − 32 = 98, so the 32-pixel buttons sit 20 pixels above the bottom edge.
    const int top = contentHeight - 20 - 32;
    cancelBut_ = makeDialogButton(contentView(), QRect(24, top, 96, 32), tr("Cancel"), false);
    // Verify starts at 491 − 24 − 96 − 12 − 96 = 263, which leaves a 12-pixel gap before Run at
    // 371.
    checkBut_ = makeDialogButton(contentView(), QRect(contentWidth - 24 - 96 - 12 - 96, top, 96, 32), tr("Verify"), false);
    repairBut_ = makeDialogButton(contentView(), QRect(contentWidth - 24 - 96, top, 96, 32), tr("Run"), true);
    connect(cancelBut_, &QAbstractButton::clicked, this, &FristAidViewController::closeWindow);
    connect(checkBut_, &QAbstractButton::clicked, this, &FristAidViewController::checkButAction);
    connect(repairBut_, &QAbstractButton::clicked, this, &FristAidViewController::repaireButAction);
}

void FristAidViewController::changeAidDiskName(const QString &name)
{
    // changeAidDiskName should be called before the dialog is shown; until then the title label
    // has no text.
    topLabel_->setText(tr("Run First Aid on '%1'?").arg(name));
}

void FristAidViewController::checkButAction()
{
    // The dialog closes before the delegate acts, so any window the delegate opens does not sit
    // under this one.
    closeWindow();
    if (delegate_)
        delegate_->checkDiskAction();
}

void FristAidViewController::repaireButAction()
{
    closeWindow();
    if (delegate_)
        delegate_->repairDiskAction();
}

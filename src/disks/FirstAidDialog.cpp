/*
 * Builds the First Aid question dialog: a bold title naming the volume, an explanation, and
 * Cancel, Verify and Run buttons at fixed pixel positions. Verify and Run close the window and
 * then tell the delegate which was chosen.
 */
#include "disks/FirstAidDialog.h"

#include "disks/DiskDialogButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 150;

} // namespace

FirstAidDialog::FirstAidDialog(QWidget *parent) : ShellDialog(parent)
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 28));
    topLabel_ = PlainLabel::make(contentView(), QRect(24, 20, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1));
    PlainLabel::style(topLabel_, 15, getColor(51, 51, 51, 1), QFont::Bold);
    PlainLabel::make(contentView(), QRect(24, 48, contentWidth - 48, 40), 13, getColor(123, 133, 148, 1),
                     Qt::AlignLeft | Qt::AlignTop,
                     tr("Verify checks the volume for errors; Run also repairs what it finds."))
        ->setWordWrap(true);

    // The buttons sit 20 px above the bottom at y 98 (150 - 20 - 32); Run is 24 px in from the
    // right at x 371 (491 - 24 - 96), and Verify is 12 px to its left at x 263.
    const int top = contentHeight - 20 - 32;
    cancelBut_ = makeDialogButton(contentView(), QRect(24, top, 96, 32), tr("Cancel"), false);
    checkBut_ =
        makeDialogButton(contentView(), QRect(contentWidth - 24 - 96 - 12 - 96, top, 96, 32), tr("Verify"), false);
    repairBut_ = makeDialogButton(contentView(), QRect(contentWidth - 24 - 96, top, 96, 32), tr("Run"), true);
    connect(cancelBut_, &QAbstractButton::clicked, this, &FirstAidDialog::closeWindow);
    connect(checkBut_, &QAbstractButton::clicked, this, &FirstAidDialog::checkButAction);
    connect(repairBut_, &QAbstractButton::clicked, this, &FirstAidDialog::repairButAction);
}

void FirstAidDialog::changeAidDiskName(const QString &name)
{
    topLabel_->setText(tr("Run First Aid on '%1'?").arg(name));
}

void FirstAidDialog::checkButAction()
{
    // The window closes before the delegate hears the choice; with no delegate set, the choice is
    // dropped.
    closeWindow();
    if (delegate_)
        delegate_->checkDiskAction();
}

void FirstAidDialog::repairButAction()
{
    closeWindow();
    if (delegate_)
        delegate_->repairDiskAction();
}

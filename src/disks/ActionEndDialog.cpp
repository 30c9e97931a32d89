/*
 * Lays out a fixed 491 by 150 dialog with a bold title, a wrapping detail text and one OK button
 * that closes it.
 */
#include "disks/ActionEndDialog.h"

#include "disks/DiskDialogButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 150;

} // namespace

ActionEndDialog::ActionEndDialog(const QString &title, const QString &detail, QWidget *parent) : ShellDialog(parent)
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    title_ = PlainLabel::make(contentView(), QRect(24, 20, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1),
                              Qt::AlignLeft | Qt::AlignVCenter, title);
    PlainLabel::style(title_, 15, getColor(51, 51, 51, 1), QFont::Bold);
    detail_ = PlainLabel::make(contentView(), QRect(24, 48, contentWidth - 48, 40), 13, getColor(123, 133, 148, 1),
                               Qt::AlignLeft | Qt::AlignTop, detail);
    // Long texts wrap inside the 40-pixel box below the title.
    detail_->setWordWrap(true);
    // The button is 24 pixels from the right edge and 20 from the bottom: x = 491 - 24 - 96 = 371
    // and y = 150 - 20 - 32 = 98. It uses the secondary style.
    closeButton_ = makeDialogButton(contentView(), QRect(contentWidth - 24 - 96, contentHeight - 20 - 32, 96, 32),
                                    tr("OK"), false);
    connect(closeButton_, &QAbstractButton::clicked, this, &ActionEndDialog::closeWindow);
}

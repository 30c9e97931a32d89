/*
 * Lays out a fixed 491 by 170 rename dialog: a bold title, a line edit inside a rounded box, and
 * Cancel and Continue buttons. Continue and the Return key both go through okButtonAction, which
 * gives the entered text to the delegate, if one is set, and then closes; Cancel only closes.
 */
#include "disks/RenameDialog.h"

#include "disks/DiskDialogButton.h"
#include "kit/PlainLabel.h"
#include "kit/RoundedBox.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QLineEdit>

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 170;

} // namespace

RenameDialog::RenameDialog(QWidget *parent) : ShellDialog(parent)
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    QLabel *title = PlainLabel::make(contentView(), QRect(24, 18, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, tr("Rename"));
    PlainLabel::style(title, 15, getColor(51, 51, 51, 1), QFont::Bold);

    auto *field = new RoundedBox(2, getColor(228, 229, 237, 0.8f), QColor(), contentView());
    field->setGeometry(24, 54, contentWidth - 48, 32);
    inputName_ = new QLineEdit(field);
    // The edit keeps 8 pixels from each side of the 32-pixel box and starts 2 from its top, so its
    // 28-pixel height sits centred.
    inputName_->setGeometry(8, 2, field->width() - 16, 28);
    inputName_->setFrame(false);
    inputName_->setStyleSheet(QStringLiteral("background: transparent; color: #333333; font-size: 14px;"));

    // Buttons sit 24 pixels above the bottom, at y 170 - 24 - 32 = 114; Continue starts at x 371,
    // Cancel 12 pixels left of it at 263.
    noButton_ = makeDialogButton(
        contentView(), QRect(contentWidth - 24 - 96 - 12 - 96, contentHeight - 24 - 32, 96, 32), tr("Cancel"), false);
    okButton_ = makeDialogButton(contentView(), QRect(contentWidth - 24 - 96, contentHeight - 24 - 32, 96, 32),
                                 tr("Continue"), true);
    connect(okButton_, &QAbstractButton::clicked, this, &RenameDialog::okButtonAction);
    connect(noButton_, &QAbstractButton::clicked, this, &RenameDialog::noButtonAction);
    connect(inputName_, &QLineEdit::returnPressed, this, &RenameDialog::okButtonAction);
}

void RenameDialog::okButtonAction()
{
    if (delegate_)
        delegate_->confirmRename(inputName_->text());
    closeWindow();
}

void RenameDialog::noButtonAction()
{
    closeWindow();
}

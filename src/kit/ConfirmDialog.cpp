/*
 * Lays out a fixed 398 by 128 confirmation dialog: a wrapped message above Cancel and a confirming
 * button, each 96 by 32, with their images and texts.
 */
#include "kit/ConfirmDialog.h"

#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QLabel>

ConfirmDialog::ConfirmDialog(const QString &message, const QString &confirmText, QWidget *parent)
    : ShellDialog(parent),
      messageLabel_(new QLabel(contentView())),
      cancelButton_(new TextImageButton(contentView())),
      confirmButton_(new TextImageButton(contentView()))
{
    setContentSize(QSize(398, 128));
    setTitleBarImage("bg_title_bar", QSize(398, 22));

    messageLabel_->setText(message);
    messageLabel_->setGeometry(24, 20, 350, 44);
    messageLabel_->setWordWrap(true);
    PlainLabel::style(messageLabel_, 13, getColor(51, 51, 51, 1));

    cancelButton_->setGeometry(174, 76, 96, 32);
    cancelButton_->setButtonEnabled(true);
    cancelButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    cancelButton_->setTextWithName(tr("Cancel"));
    // Cancel goes through closeWindow rather than accept.
    connect(cancelButton_, &QAbstractButton::clicked, this, &ConfirmDialog::closeWindow);

    confirmButton_->setGeometry(282, 76, 96, 32);
    confirmButton_->setButtonEnabled(true);
    confirmButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    confirmButton_->setTextWithName(confirmText);
    // The click calls the virtual confirm, so a subclass can replace the default accept.
    connect(confirmButton_, &QAbstractButton::clicked, this, [this] { confirm(); });
}

#include "kit/DeleteConfirmWindow.h"

#include "shared/CommonUtilities.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"

#include <QLabel>

DeleteConfirmWindow::DeleteConfirmWindow(QWidget *parent)
    : ShellDialog(parent),
      titleLabel_(new QLabel(contentView())),
      cancelButton_(new TextImageButton(contentView())),
      okButton_(new TextImageButton(contentView()))
{
    windowDidLoad();
}

void DeleteConfirmWindow::windowDidLoad()
{
    setContentSize(QSize(398, 128));
    setTitleBarImage("bg_title_bar", QSize(398, 22));

    titleLabel_->setText(tr("Are you sure you want to delete the selected files?\n"
                            "They will be removed permanently."));
    titleLabel_->setGeometry(24, 20, 350, 44);
    titleLabel_->setWordWrap(true);
    PlainLabel::style(titleLabel_, 13, getColor(51, 51, 51, 1));

    cancelButton_->setGeometry(174, 76, 96, 32);
    cancelButton_->setButtonEnabled(true);
    cancelButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    cancelButton_->setTextWithName(tr("Cancel"));
    connect(cancelButton_, &QAbstractButton::clicked, this, &DeleteConfirmWindow::cancelButtonAction);

    okButton_->setGeometry(282, 76, 96, 32);
    okButton_->setButtonEnabled(true);
    okButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    okButton_->setTextWithName(tr("Delete"));
    connect(okButton_, &QAbstractButton::clicked, this, &DeleteConfirmWindow::okButtonAction);
}

void DeleteConfirmWindow::cancelButtonAction()
{
    closeWindow();
}

void DeleteConfirmWindow::okButtonAction()
{
    if (delegate_)
        delegate_->deleteFileButtonAction();
    done(QDialog::Accepted);
}

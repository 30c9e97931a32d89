#include "internet/CloseBrowserDialog.h"

#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QLabel>

namespace {

constexpr int contentWidth = 400;
constexpr int contentHeight = 130;

} // namespace

CloseBrowserDialog::CloseBrowserDialog(QWidget *parent)
    : ShellDialog(parent),
      noteLabel_(new QLabel(contentView())),
      cancelButton_(new TextImageButton(contentView())),
      closeButton_(new TextImageButton(contentView()))
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));

    noteLabel_->setGeometry(24, 20, contentWidth - 48, 48);
    noteLabel_->setWordWrap(true);
    PlainLabel::style(noteLabel_, 14, getColor(51, 51, 51, 1));

    cancelButton_->setGeometry(contentWidth - 24 - 96 - 12 - 96, contentHeight - 20 - 32, 96, 32);
    cancelButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    cancelButton_->setTextWithName(tr("Cancel"));
    cancelButton_->setButtonEnabled(true);
    connect(cancelButton_, &QAbstractButton::clicked, this, &CloseBrowserDialog::closeWindow);

    closeButton_->setGeometry(contentWidth - 24 - 96, contentHeight - 20 - 32, 96, 32);
    closeButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    closeButton_->setTextWithName(tr("Close"));
    closeButton_->setButtonEnabled(true);
    connect(closeButton_, &QAbstractButton::clicked, this, &QDialog::accept);
}

void CloseBrowserDialog::changeNodeLabelWithStr(const QString &text)
{
    noteLabel_->setText(text);
}

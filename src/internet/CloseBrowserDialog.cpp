/*
 * A fixed 400×130 dialog with a wrapping message label and, at its bottom right, Cancel and Close
 * buttons. Close accepts the dialog and Cancel calls `closeWindow`. The message stays empty until
 * `changeNodeLabelWithStr` gives it text.
 */
#include "internet/CloseBrowserDialog.h"

#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QLabel>

namespace {

constexpr int contentWidth = 400;
constexpr int contentHeight = 130;

} // namespace

CloseBrowserDialog::CloseBrowserDialog(QWidget *parent) : ShellDialog(parent), noteLabel_(new QLabel(contentView()))
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));

    noteLabel_->setObjectName("noteLabel");
    // The label spans the width less 24 pixels on each side, and its two lines of height fit above
    // the buttons.
    noteLabel_->setGeometry(24, 20, contentWidth - 48, 48);
    noteLabel_->setWordWrap(true);
    PlainLabel::style(noteLabel_, 14, getColor(51, 51, 51, 1));

    auto *cancelButton = new TextImageButton(contentView());
    cancelButton->setObjectName("cancelButton");
    // Cancel sits one button width plus a 12-pixel gap to the left of Close: x = 400 − 24 − 96 −
    // 12 − 96 = 172, and y = 130 − 20 − 32 = 78.
    cancelButton->setGeometry(contentWidth - 24 - 96 - 12 - 96, contentHeight - 20 - 32, 96, 32);
    cancelButton->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    cancelButton->setTextWithName(tr("Cancel"));
    cancelButton->setButtonEnabled(true);
    connect(cancelButton, &QAbstractButton::clicked, this, &CloseBrowserDialog::closeWindow);

    auto *closeButton = new TextImageButton(contentView());
    closeButton->setObjectName("closeButton");
    // Close is 24 pixels from the right edge, at x = 280, on the same row as Cancel.
    closeButton->setGeometry(contentWidth - 24 - 96, contentHeight - 20 - 32, 96, 32);
    closeButton->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    closeButton->setTextWithName(tr("Close"));
    closeButton->setButtonEnabled(true);
    connect(closeButton, &QAbstractButton::clicked, this, &QDialog::accept);
}

void CloseBrowserDialog::changeNodeLabelWithStr(const QString &text)
{
    noteLabel_->setText(text);
}

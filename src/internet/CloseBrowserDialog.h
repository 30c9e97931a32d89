#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

// Asks the user to let running browsers be closed. Its result is Accepted for "Close"; Cancel
// and the title bar's close button reject it.
class CloseBrowserDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit CloseBrowserDialog(QWidget *parent = nullptr);

    void changeNodeLabelWithStr(const QString &text);

    QLabel *noteLabel() const { return noteLabel_; }
    TextImageButton *cancelButton() const { return cancelButton_; }
    TextImageButton *closeButton() const { return closeButton_; }

private:
    QLabel *noteLabel_;
    TextImageButton *cancelButton_;
    TextImageButton *closeButton_;
};

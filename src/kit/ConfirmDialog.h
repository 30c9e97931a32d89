#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

// A question with two answers: Cancel (Rejected) and a confirming button named by the caller
// (Accepted). One class for every "are you sure" in the program, so they look alike.
class ConfirmDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString &message, const QString &confirmText, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return messageLabel_; }
    TextImageButton *cancelButton() const { return cancelButton_; }
    TextImageButton *confirmButton() const { return confirmButton_; }

protected:
    // The confirming button's click.
    virtual void confirm() { accept(); }

private:
    QLabel *messageLabel_;
    TextImageButton *cancelButton_;
    TextImageButton *confirmButton_;
};

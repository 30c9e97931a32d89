#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

// Asked when the main window closes while a tool is at work: Quit (Accepted) stops the work
// and ends Pumicor, Cancel (Rejected) keeps it going.
class QuitWhileBusyDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit QuitWhileBusyDialog(QWidget *parent = nullptr);

    QLabel *messageLabel() const { return messageLabel_; }
    TextImageButton *quitButton() const { return quitButton_; }
    TextImageButton *cancelButton() const { return cancelButton_; }

private:
    QLabel *messageLabel_;
    TextImageButton *cancelButton_;
    TextImageButton *quitButton_;
};

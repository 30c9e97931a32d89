#pragma once

#include "platform/ShellDialog.h"

class HandCursorButton;
class TextImageButton;

// The notice shown instead of adding items that lie on an NTFS volume.
class NtfsRefusedNotice : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit NtfsRefusedNotice(QWidget *parent = nullptr);

    HandCursorButton *linkButton() const { return linkButton_; }
    TextImageButton *yesButton() const { return yesButton_; }

public slots:
    void okButtonAction();
    // Opens the support page in the browser.
    void supportTeamLinkAction();

private:
    void windowDidLoad();

    HandCursorButton *linkButton_;
    TextImageButton *yesButton_;
};

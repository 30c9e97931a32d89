#pragma once

#include "platform/ShellDialog.h"

class QVHandButton;
class TextImageButton;

// The notice shown instead of adding items that lie on an NTFS volume.
class NTFSWindowController : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit NTFSWindowController(QWidget *parent = nullptr);

    QVHandButton *linkButton() const { return linkButton_; }
    TextImageButton *yesButton() const { return yesButton_; }

public slots:
    void okButtonAction();
    // Opens the support page in the browser.
    void supportTeamLinkAction();

private:
    void windowDidLoad();

    QVHandButton *linkButton_;
    TextImageButton *yesButton_;
};

#pragma once

#include "platform/ShellDialog.h"

class HandCursorButton;
class TextImageButton;

// Says that Safari is skipped because its library folder cannot be written; fades in.
class SafariSkippedNotice : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit SafariSkippedNotice(QWidget *parent = nullptr);

    TextImageButton *okButton() const { return okButton_; }
    HandCursorButton *linkButton() const { return linkButton_; }

    void linkButtonAction();

protected:
    void showEvent(QShowEvent *event) override;

private:
    HandCursorButton *linkButton_;
    TextImageButton *okButton_;
};

#pragma once

#include "platform/ShellDialog.h"

class QVHandButton;
class TextImageButton;

// Says that Safari is skipped because its library folder cannot be written; fades in.
class APFSScanWindowController : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit APFSScanWindowController(QWidget *parent = nullptr);

    TextImageButton *okButton() const { return okButton_; }
    QVHandButton *linkButton() const { return linkButton_; }

    void linkButtonAction();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVHandButton *linkButton_;
    TextImageButton *okButton_;
};

#pragma once

#include "platform/ShellDialog.h"

class QLineEdit;
class TextImageButton;

class RenameDialogDelegate {
public:
    virtual ~RenameDialogDelegate() = default;
    virtual void confirmRename(const QString &) {}
};

// Asks for a volume's new name: "Continue" hands the name to the delegate, "Cancel" and the
// close button change nothing.
class RenameDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit RenameDialog(QWidget *parent = nullptr);

    void setDelegate(RenameDialogDelegate *delegate) { delegate_ = delegate; }
    QLineEdit *inputName() const { return inputName_; }
    TextImageButton *okButton() const { return okButton_; }
    TextImageButton *noButton() const { return noButton_; }

    void okButtonAction();
    void noButtonAction();

private:
    RenameDialogDelegate *delegate_ = nullptr;
    QLineEdit *inputName_;
    TextImageButton *okButton_;
    TextImageButton *noButton_;
};

#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

// What the owner of a delete confirmation hears.
class DeleteConfirmWindowDelegate {
public:
    virtual ~DeleteConfirmWindowDelegate() = default;
    // The user confirmed. Called while the dialog is still up: schedule the deletion here,
    // do not run it.
    virtual void deleteFileButtonAction() {}
};

// "Cancel" or "Delete": the question the Duplicate Cleaner and the Large File Cleaner ask
// before they delete what the user chose. The owner makes one per question, sets itself as
// the delegate and calls runModal().
class DeleteConfirmWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit DeleteConfirmWindow(QWidget *parent = nullptr);

    DeleteConfirmWindowDelegate *delegate() const { return delegate_; }
    void setDelegate(DeleteConfirmWindowDelegate *delegate) { delegate_ = delegate; }
    TextImageButton *cancelButton() const { return cancelButton_; }
    TextImageButton *okButton() const { return okButton_; }

public slots:
    void cancelButtonAction();
    void okButtonAction();

private:
    void windowDidLoad();

    QLabel *titleLabel_;
    DeleteConfirmWindowDelegate *delegate_ = nullptr;
    TextImageButton *cancelButton_;
    TextImageButton *okButton_;
};

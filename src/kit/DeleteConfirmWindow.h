#pragma once

#include "kit/ConfirmDialog.h"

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
class DeleteConfirmWindow : public ConfirmDialog {
    Q_OBJECT
public:
    explicit DeleteConfirmWindow(QWidget *parent = nullptr);

    DeleteConfirmWindowDelegate *delegate() const { return delegate_; }
    void setDelegate(DeleteConfirmWindowDelegate *delegate) { delegate_ = delegate; }
    TextImageButton *okButton() const { return confirmButton(); }

public slots:
    void okButtonAction();

protected:
    void confirm() override { okButtonAction(); }

private:
    DeleteConfirmWindowDelegate *delegate_ = nullptr;
};

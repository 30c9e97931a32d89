/*
 * Sets the delete question's text and button. On confirmation it tells the delegate before the
 * dialog closes as accepted.
 */
#include "kit/DeleteConfirmWindow.h"

DeleteConfirmWindow::DeleteConfirmWindow(QWidget *parent)
    : ConfirmDialog(tr("Are you sure you want to delete the selected files?\n"
                       "They will be removed permanently."),
                    tr("Delete"), parent)
{
}

void DeleteConfirmWindow::okButtonAction()
{
    if (delegate_)
        delegate_->deleteFileButtonAction();
    // The dialog closes as accepted even when no delegate is set.
    done(QDialog::Accepted);
}

/*
 * Runs a dialog either blocking the whole application until it closes, or modal to its own window
 * only, returning at once.
 */
#include "platform/ModalRunner.h"

#include <QDialog>

namespace platform {

int QtModalRunner::exec(QDialog *dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog->exec();
}

void QtModalRunner::open(QDialog *dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

} // namespace platform

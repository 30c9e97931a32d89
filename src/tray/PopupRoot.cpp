/*
 * Passes the pointer leaving the popup on to the delegate, if one is set, after Qt's own handling.
 */
#include "tray/PopupRoot.h"

void PopupRoot::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (delegate_)
        delegate_->pointerLeft();
}

/*
 * Forwards pointer-leave to the delegate, if one is set, after Qt's own handling.
 */
#include "Tab/PopBaseView.h"

void PopBaseView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (delegate_)
        delegate_->mouseExitForPopView();
}

/*
 * Sends right-button releases to the delegate, if one is set, instead of the outline; other
 * buttons behave as usual.
 */
#include "kit/NewOutlineView.h"

#include <QMouseEvent>

void NewOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        CustomOutlineView::mouseReleaseEvent(event);
        return;
    }
    if (aDelegate_)
        aDelegate_->listRightMouseDown(event);
}

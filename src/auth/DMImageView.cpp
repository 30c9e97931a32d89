/*
 * Accepts mouse presses and releases so they stop here and don't propagate to the parent widget.
 */
#include "auth/DMImageView.h"

#include <QMouseEvent>

void DMImageView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void DMImageView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

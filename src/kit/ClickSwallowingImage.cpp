/*
 * Accepts each press and release so no parent widget receives them.
 */
#include "kit/ClickSwallowingImage.h"

#include <QMouseEvent>

void ClickSwallowingImage::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ClickSwallowingImage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

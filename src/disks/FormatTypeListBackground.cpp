/*
 * Paints a light grey rounded rectangle with 10-pixel corners and a faint white 1-pixel outline,
 * inset half a pixel so the stroke stays inside the widget.
 */
#include "disks/FormatTypeListBackground.h"

#include "shared/CommonUtilities.h"

#include <QPainter>
#include <QPainterPath>

void FormatTypeListBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, getColor(249, 249, 249, 1));
    painter.setPen(QPen(getColor(255, 255, 255, 0.8f), 1));
    painter.drawPath(path);
}

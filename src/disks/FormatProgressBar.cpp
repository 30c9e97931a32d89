/*
 * Paints a pale green rounded rectangle with a half-transparent green 1-pixel outline, inset half
 * a pixel so the stroke stays inside the widget.
 */
#include "disks/FormatProgressBar.h"

#include "shared/CommonUtilities.h"

#include <QPainter>
#include <QPainterPath>

void FormatProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, getColor(206, 229, 210, 1));
    painter.setPen(QPen(getColor(85, 190, 101, 0.5f), 1));
    painter.drawPath(path);
}

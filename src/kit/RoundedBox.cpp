/*
 * Paints a rounded rectangle over the whole widget with the given fill and an optional outline.
 */
#include "kit/RoundedBox.h"

#include <QPainter>
#include <QPainterPath>

RoundedBox::RoundedBox(qreal radius, const QColor &fill, const QColor &outline, QWidget *parent)
    : QWidget(parent), radius_(radius), fill_(fill), outline_(outline)
{
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // With an outline, the path shrinks by half a pixel on each side, so the 1-pixel pen centred
    // on it stays inside the widget.
    const qreal edge = outline_.isValid() ? 0.5 : 0;
    path.addRoundedRect(QRectF(rect()).adjusted(edge, edge, -edge, -edge), radius_, radius_);
    painter.fillPath(path, fill_);
    if (outline_.isValid()) {
        painter.setPen(QPen(outline_, 1));
        painter.drawPath(path);
    }
}

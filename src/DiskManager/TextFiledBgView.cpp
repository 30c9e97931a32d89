/*
 * Paints the widget as an antialiased rounded rectangle with 2-pixel corners in light grey at 0.8
 * opacity.
 */
#include "DiskManager/TextFiledBgView.h"

#include "Public/CommUti.h"

#include <QPainter>
#include <QPainterPath>

void TextFiledBgView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(path, getColor(228, 229, 237, 0.8f));
}

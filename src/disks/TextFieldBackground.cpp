/*
 * Paints the whole widget as one antialiased rounded rectangle with 2-pixel corners, filled with a
 * translucent colour.
 */
#include "disks/TextFieldBackground.h"

#include "shared/CommonUtilities.h"

#include <QPainter>
#include <QPainterPath>

void TextFieldBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(path, getColor(228, 229, 237, 0.8f));
}

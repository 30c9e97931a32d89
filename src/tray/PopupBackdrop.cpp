/*
 * Paints a popup's backdrop: a near-white, antialiased rounded rectangle that fills the widget,
 * with no outline.
 */
#include "tray/PopupBackdrop.h"

#include "shared/LabelStyle.h"

#include <QPainter>

PopupBackdrop::PopupBackdrop(QWidget *parent) : QWidget(parent) {}

void PopupBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(getColor(253, 253, 253, 1));
    // The half-pixel inset keeps the antialiased edge inside the widget's bounds, so it is not
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
}

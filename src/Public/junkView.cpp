/*
 * Paints its whole area with one fixed near-white colour.
 */
#include "Public/junkView.h"

#include "Public/CommUti.h"

#include <QPainter>

void junkView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getColor(254, 253, 255, 1));
}

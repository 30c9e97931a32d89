/*
 * Fills the navigation column's whole area with getColor(240, 240, 240, 1).
 */
#include "main/LeftView.h"

#include "Public/CommUti.h"

#include <QPainter>

void LeftView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getColor(240, 240, 240, 1));
}

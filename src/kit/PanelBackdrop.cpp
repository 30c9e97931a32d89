/*
 * Fills the widget with one near-white colour on each paint.
 */
#include "kit/PanelBackdrop.h"

#include "shared/LabelStyle.h"

#include <QPainter>

void PanelBackdrop::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getColor(254, 253, 255, 1));
}

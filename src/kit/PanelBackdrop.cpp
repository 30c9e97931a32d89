#include "kit/PanelBackdrop.h"

#include "shared/CommonUtilities.h"

#include <QPainter>

void PanelBackdrop::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getColor(254, 253, 255, 1));
}

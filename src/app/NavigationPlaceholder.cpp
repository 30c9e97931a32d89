/*
 * Fills its whole area with one flat light gray and draws nothing else.
 */
#include "app/NavigationPlaceholder.h"

#include "shared/LabelStyle.h"

#include <QPainter>

void NavigationPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getColor(240, 240, 240, 1));
}

/*
 * Turns a percent into a bar width in used_; paintEvent draws the dark rounded track and, only
 * when used_ is positive, the blue bar over it.
 */
#include "disks/FirstAidProgressView.h"

#include "shared/LabelStyle.h"

#include <QPainter>
#include <QPainterPath>

void FirstAidProgressView::changeProgressValue(float value)
{
    // On a 200-pixel widget, 50 gives 100; 99.7 gives 199.4, which passes 199 and becomes 200.
    used_ = float(width()) * value / 100.0f;
    if (used_ > float(width()) - 1)
        used_ = float(width());
    update();
}

void FirstAidProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 3.5, 3.5);
    painter.fillPath(track, getColor(37, 47, 57, 1));
    if (used_ > 0) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, used_, height()), 3.5, 3.5);
        painter.fillPath(bar, getColor(95, 130, 252, 1));
    }
}

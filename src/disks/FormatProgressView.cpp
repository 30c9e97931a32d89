/*
 * Draws a white rounded track and keeps a RoundedBox child as its filled bar, sized from the last
 * percent; a resize reapplies that percent so the bar follows the track's width.
 */
#include "disks/FormatProgressView.h"

#include "kit/RoundedBox.h"
#include "shared/LabelStyle.h"

#include <QPainter>
#include <QPainterPath>

FormatProgressView::FormatProgressView(QWidget *parent)
    : QWidget(parent), bar_(new RoundedBox(4, getColor(206, 229, 210, 1), getColor(85, 190, 101, 0.5f), this))
{
    bar_->setGeometry(0, 0, 0, barHeight);
}

void FormatProgressView::changeProgressValue(float value)
{
    value_ = value;
    // On a 371-pixel track, 50 gives 185.5, cut to 185 pixels; anything above 370 becomes the full
    // 371.
    float barWidth = float(width()) * value / 100.0f;
    if (barWidth > float(width()) - 1)
        barWidth = float(width());
    bar_->setGeometry(0, 0, int(barWidth), barHeight);
    bar_->update();
    update();
}

void FormatProgressView::resizeEvent(QResizeEvent *)
{
    // The bar grows with the track.
    changeProgressValue(value_);
}

void FormatProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Only barHeight rows are drawn, whatever the widget's height.
    path.addRoundedRect(QRectF(0, 0, width(), barHeight).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, getColor(254, 253, 255, 1));
    painter.setPen(QPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f), 1));
    painter.drawPath(path);
}

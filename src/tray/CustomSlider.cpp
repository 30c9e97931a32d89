/*
 * A vertical slider widget whose value is always kept within [min_, max_]. Painting is handed to
 * the cell. Left-button presses and drags turn the pointer's y into a value and emit moved.
 */
#include "tray/CustomSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The progress rises from this line of the slider (the cell's base).
constexpr double base = 85;

} // namespace

CustomSlider::CustomSlider(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void CustomSlider::setRange(double minimum, double maximum)
{
    min_ = minimum;
    // A maximum below the minimum collapses the range to one point, and the current value is
    // re-clamped into the new range.
    max_ = std::max(minimum, maximum);
    setDoubleValue(value_);
}

void CustomSlider::setDoubleValue(double value)
{
    value_ = std::clamp(value, min_, max_);
    update();
}

QRectF CustomSlider::barRect() const
{
    return QRectF((width() - 4) / 2.0, 0, 4, height());
}

void CustomSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    cell_.drawBar(painter, barRect(), value_, min_, max_, height());
}

void CustomSlider::trackTo(double y)
{
    if (height() <= 0)
        return;
    // Measured upward from the fixed base line. Example: height 80 and y 45 give (85 - 45) / 80 =
    // 0.5; a point below the base gives 0.
    const double fraction = std::clamp((base - y) / height(), 0.0, 1.0);
    setDoubleValue(min_ + fraction * (max_ - min_));
    // Emitted on every press or drag event, even when the clamped value did not change.
    emit moved(value_);
}

void CustomSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        trackTo(event->position().y());
}

void CustomSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        trackTo(event->position().y());
}

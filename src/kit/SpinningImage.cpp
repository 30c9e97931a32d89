/*
 * Draws a pixmap rotated about the widget's centre. The angle advances on a clock repeat that runs
 * only between show and hide.
 */
#include "kit/SpinningImage.h"

#include <QPainter>

namespace {

constexpr int stepMs = 50;
constexpr int stepDegrees = 15; // one turn in 1.2 seconds

} // namespace

SpinningImage::SpinningImage(std::shared_ptr<platform::Clock> clock, QWidget *parent)
    : QWidget(parent), clock_(std::move(clock))
{
}

void SpinningImage::setPixmap(const QPixmap &pixmap)
{
    pixmap_ = pixmap;
    update();
}

void SpinningImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotation is about the centre: the painter translates there, rotates, then draws the pixmap
    // centred on the origin.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    painter.drawPixmap(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), pixmap_, pixmap_.rect());
}

void SpinningImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    turning_ = clock_->every(stepMs, this, [this] {
        // At 345 the next step gives 360 % 360 = 0.
        angle_ = (angle_ + stepDegrees) % 360;
        update();
    });
}

void SpinningImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    turning_.stop();
}

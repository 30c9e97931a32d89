#include "kit/BarProgressView.h"

#include "shared/LabelStyle.h"

#include "kit/ProgressBarFill.h"

#include <QPainter>
#include <QResizeEvent>

BarProgressView::BarProgressView(QWidget *parent) : QWidget(parent), progress_(new ProgressBarFill(this))
{
    progress_->setGeometry(0, 0, 0, height());
}

void BarProgressView::changeProgressValue(float value)
{
    const float w = float(width());
    float b = float(double(w) * (double(value) / 100.0));
    // The bar snaps to the full width in its last point, and never runs past the track.
    if (b > w - 1)
        b = w;
    trackWidth_ = width();
    progress_->resize(progress_->width(), height());
    progress_->setBarWidth(b);
    update();
}

void BarProgressView::resizeEvent(QResizeEvent *event)
{
    // The bar keeps its share of the track when the view is resized.
    const float b = progress_->barWidth();
    progress_->resize(progress_->width(), height());
    if (trackWidth_ > 0 && trackWidth_ != width() && b > 0)
        progress_->setBarWidth(b * float(width()) / float(trackWidth_));
    trackWidth_ = width();
    QWidget::resizeEvent(event);
}

void BarProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(getColor(230, 236, 241, 1));
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 2, 2);
}

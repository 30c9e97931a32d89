/*
 * Draws a green gradient rounded bar barWidth_ wide and resizes the widget to that width rounded
 * up. It ignores the mouse, so clicks reach what lies below it.
 */
#include "kit/ProgressBarFill.h"

#include "shared/LabelStyle.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

ProgressBarFill::ProgressBarFill(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressBarFill::setBarWidth(float width)
{
    barWidth_ = width;
    // A width of 12.3 makes the widget 13 wide, and negative widths clamp to 0.
    resize(std::max(0, int(std::ceil(width))), height());
    update();
}

void ProgressBarFill::paintEvent(QPaintEvent *)
{
    if (barWidth_ <= 0)
        return;
    const QRectF bar(0, 0, barWidth_, height());
    // The gradient spans the bar only, not the widget's full width.
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, getColor(119, 199, 66, 1));
    gradient.setColorAt(1, getColor(58, 181, 73, 1));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 2, 2);
}

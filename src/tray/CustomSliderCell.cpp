/*
 * Paints the slider bar as two rounded rectangles, background first and progress over it. The
 * progress rectangle is kept in leftBarRect after each draw.
 */
#include "tray/CustomSliderCell.h"

#include "shared/LabelStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double barWidth = 4;
constexpr double progressBase = 85;

} // namespace

CustomSliderCell::CustomSliderCell()
    : sliderProgressColor(getColor(58, 181, 73, 1)), sliderBackgroundColor(getColor(51, 58, 72, 1))
{
}

QRectF CustomSliderCell::progressRect(const QRectF &r, double value, double minimum, double maximum,
                                      double sliderHeight)
{
    // An empty or inverted range draws no progress.
    const double fraction = maximum > minimum ? (value - minimum) / (maximum - minimum) : 0;
    // Example: value 0.5 in 0..1 on an 80-high slider gives a height of 40 whose top is at y 45,
    // ending at the base 85.
    const double g = fraction * sliderHeight;
    return QRectF(r.x(), progressBase - g, barWidth, g);
}

void CustomSliderCell::drawBar(QPainter &painter, const QRectF &r, double value, double minimum, double maximum,
                               double sliderHeight)
{
    // Only the width of r is replaced; its position and height are kept.
    QRectF bar = r;
    bar.setWidth(barWidth);
    leftBarRect = progressRect(r, value, minimum, maximum, sliderHeight);
    // Save and restore keep the pen, brush and render-hint changes from reaching later painting on
    // the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sliderBackgroundColor);
    painter.drawRoundedRect(bar, sliderBarRadius, sliderBarRadius);
    painter.setBrush(sliderProgressColor);
    painter.drawRoundedRect(leftBarRect, sliderBarRadius, sliderBarRadius);
    painter.restore();
}

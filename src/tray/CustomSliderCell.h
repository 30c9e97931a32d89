#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The slider's look: a thin rounded bar with the part up to the value filled, no knob.
class CustomSliderCell {
public:
    QColor sliderProgressColor;
    QColor sliderBackgroundColor;
    double sliderBarRadius = 2;
    // The progress part drawn last.
    QRectF leftBarRect;

    CustomSliderCell();

    // The filled part of the bar `r` for a value: it rises from y = 85 of the slider's top-down
    // coordinates by the value's share of the slider's height.
    static QRectF progressRect(const QRectF &r, double value, double minimum, double maximum, double sliderHeight);
    // Draws the bar, its width set to 4, and the progress over it.
    void drawBar(QPainter &painter, const QRectF &r, double value, double minimum, double maximum, double sliderHeight);
};

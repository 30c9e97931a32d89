#pragma once

#include "tray/CustomSliderCell.h"

#include <QWidget>

// A vertical slider of double values drawn by CustomSliderCell: a thin bar without a knob.
// A press or a drag puts the value where the pointer is and reports it at once.
class CustomSlider : public QWidget {
    Q_OBJECT
public:
    explicit CustomSlider(QWidget *parent = nullptr);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setRange(double minimum, double maximum);
    double doubleValue() const { return value_; }
    // Kept within the range; reports nothing.
    void setDoubleValue(double value);
    CustomSliderCell &cell() { return cell_; }

signals:
    // The user moved the slider.
    void moved(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The bar's rectangle: centred, the slider's height.
    QRectF barRect() const;
    void trackTo(double y);

    CustomSliderCell cell_;
    double min_ = 0;
    double max_ = 1;
    double value_ = 0;
};

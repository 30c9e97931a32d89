#pragma once

#include <QWidget>

// The green bar of a BarProgressView. Its width is kept in fractions of a point, which a
// widget's geometry cannot hold, so it draws itself that wide from its left edge.
class ProgressBarFill : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBarFill(QWidget *parent = nullptr);

    float barWidth() const { return barWidth_; }
    void setBarWidth(float width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float barWidth_ = 0;
};

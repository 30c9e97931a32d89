#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

// An image that turns about its centre while it is on screen: the sign that work goes on
// where no progress can be counted.
class SpinningImage : public QWidget {
    Q_OBJECT
public:
    explicit SpinningImage(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    // The angle drawn now, in degrees.
    int angle() const { return angle_; }
    bool isTurning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPixmap pixmap_;
    QTimer timer_;
    int angle_ = 0;
};

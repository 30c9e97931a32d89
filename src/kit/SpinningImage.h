#pragma once

#include "platform/Clock.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

// An image that turns about its centre while it is on screen: the sign that work goes on
// where no progress can be counted.
class SpinningImage : public QWidget {
    Q_OBJECT
public:
    explicit SpinningImage(std::shared_ptr<platform::Clock> clock, QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    // The angle drawn now, in degrees.
    int angle() const { return angle_; }
    bool isTurning() const { return turning_.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const std::shared_ptr<platform::Clock> clock_;
    QPixmap pixmap_;
    platform::Repeat turning_;
    int angle_ = 0;
};

#pragma once

#include <QWidget>

// First Aid's progress: a dark rounded track with a blue bar `used` pixels wide.
class FirstAidProgressView : public QWidget {
    Q_OBJECT
public:
    explicit FirstAidProgressView(QWidget *parent = nullptr) : QWidget(parent) {}

    // `value` in percent; a bar that would come within a pixel of the end fills the track.
    void changeProgressValue(float value);
    float used() const { return used_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float used_ = 0;
};

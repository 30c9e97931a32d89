#pragma once

#include <QWidget>

class ProgressBarFill;

// A flat progress bar: a pale rounded track with a green bar growing from the left.
class BarProgressView : public QWidget {
    Q_OBJECT
public:
    explicit BarProgressView(QWidget *parent = nullptr);

    // Percentage, 0 to 100; above 100 fills the track, never more.
    void changeProgressValue(float value);
    ProgressBarFill *bar() const { return progress_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ProgressBarFill *progress_;
    // The width the bar was last measured against; a hidden view hears of resizes late.
    int trackWidth_ = 0;
};

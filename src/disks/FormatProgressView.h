#pragma once

#include <QWidget>

class RoundedBox;

// The format dialog's progress: a white rounded track 24 pixels high holding its bar.
class FormatProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;

    explicit FormatProgressView(QWidget *parent = nullptr);

    // `value` in percent; a bar that would come within a pixel of the end fills the track.
    void changeProgressValue(float value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    RoundedBox *bar_;
    float value_ = 0;
};

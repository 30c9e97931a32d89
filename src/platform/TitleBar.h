#pragma once

#include <QWidget>

class QAbstractButton;

namespace platform {

// The custom title bar of our windows: close, minimise and zoom buttons at the left and a
// drag area that moves the window it belongs to.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *parent = nullptr);

    void setBarHeight(int height);
    // Vertical offset of the window buttons from centred (negative: lower).
    void setButtonOffset(int offset);
    void setMinimizeVisible(bool visible);
    void setZoomVisible(bool visible);

    QAbstractButton *closeButton() const { return close_; }

signals:
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void layoutButtons();

    QAbstractButton *close_;
    QAbstractButton *minimize_;
    QAbstractButton *zoom_;
    int buttonOffset_ = 0;
    QPoint dragOffset_;
};

} // namespace platform

#pragma once

#include "platform/WindowDrag.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace platform {

// The custom title bar of our windows: close, minimise and zoom buttons at the left, the
// title centred, and a drag area that moves the window it belongs to.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *parent = nullptr);

    void setBarHeight(int height);
    // Vertical offset of the window buttons from centred (negative: lower).
    void setButtonOffset(int offset);
    void setMinimizeVisible(bool visible);
    void setZoomVisible(bool visible);
    // A window of fixed size keeps its zoom button, dimmed, and ignores double clicks.
    void setZoomEnabled(bool enabled);
    // The text centred in the bar; none unless set.
    void setTitle(const QString &title);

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
    QLabel *title_;
    int buttonOffset_ = 0;
    WindowDrag drag_;
};

} // namespace platform

#pragma once

#include "platform/WindowDrag.h"

#include <QWidget>

namespace platform {

class TitleBar;

// A frameless top-level window of fixed size with our own title bar, movable by its
// background. The content view lies below the title bar and fills the rest. The window
// manager gets equal minimum and maximum sizes, the zoom button is dimmed, and a maximise
// or full-screen request from outside is undone.
class WindowShell : public QWidget {
    Q_OBJECT
public:
    explicit WindowShell(QWidget *parent = nullptr);

    TitleBar *titleBar() const { return titleBar_; }
    QWidget *contentView() const { return content_; }
    // Fixes the content area's size; the window grows by the title bar's height.
    void setContentSize(const QSize &size);
    void setTitleBarHeight(int height);
    void centerOnScreen();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void layoutParts();

    TitleBar *titleBar_;
    QWidget *content_;
    WindowDrag drag_;
};

} // namespace platform

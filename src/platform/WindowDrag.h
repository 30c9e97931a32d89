#pragma once

#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace platform {

// Moves a frameless window by a drag on one of its parts. The window manager (or the Wayland
// compositor) moves it when it can; a platform without system moves gets our own move.
class WindowDrag {
public:
    void press(QWidget *window, QMouseEvent *event);
    void move(QWidget *window, QMouseEvent *event);

private:
    std::optional<QPoint> offset_;
};

} // namespace platform

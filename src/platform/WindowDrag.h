#pragma once

#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

namespace platform {

// Moves a frameless window by a drag on one of its parts, once the pointer has moved the drag
// distance with the button held. The window manager (or the Wayland compositor) moves it when
// it can; a platform without system moves gets our own move.
class WindowDrag {
public:
    void press(QMouseEvent *event);
    void move(QWidget *window, QMouseEvent *event);

private:
    std::optional<QPoint> pressed_;
    std::optional<QPoint> offset_;
};

} // namespace platform

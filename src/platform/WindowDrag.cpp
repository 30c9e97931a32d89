/*
 * Moves a window while the left button is held. It prefers the window system's own move and moves
 * the window by hand only when that cannot start, keeping the offset of the press.
 */
#include "platform/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

void WindowDrag::press(QWidget *window, QMouseEvent *event)
{
    offset_.reset();
    if (event->button() != Qt::LeftButton)
        return;
    if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    offset_ = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
}

void WindowDrag::move(QWidget *window, QMouseEvent *event)
{
    if (offset_ && (event->buttons() & Qt::LeftButton))
        window->move(event->globalPosition().toPoint() - *offset_);
}

} // namespace platform

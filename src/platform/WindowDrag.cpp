#include "platform/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

void WindowDrag::press(QMouseEvent *event)
{
    pressed_.reset();
    offset_.reset();
    if (event->button() == Qt::LeftButton)
        pressed_ = event->globalPosition().toPoint();
}

void WindowDrag::move(QWidget *window, QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (pressed_) {
        // Only a drag moves the window: a system move begun on a mere click would leave the
        // window manager moving the window until the next click.
        if ((global - *pressed_).manhattanLength() < QApplication::startDragDistance())
            return;
        const QPoint start = *pressed_;
        pressed_.reset();
        if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove())
            return;
        offset_ = start - window->frameGeometry().topLeft();
    }
    if (offset_)
        window->move(global - *offset_);
}

} // namespace platform

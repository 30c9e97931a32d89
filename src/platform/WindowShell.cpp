/*
 * Builds a frameless window of fixed size with a title bar above a content view. setContentSize
 * fixes the window to the content plus the bar's height and lays the parts out at once;
 * layoutParts then runs again on every resize, placing the bar at the top and the content below
 * it. Presses and moves on the window's own background go to the WindowDrag member, which moves
 * the window.
 */
#include "platform/WindowShell.h"

#include "platform/LightPalette.h"
#include "platform/TitleBar.h"

#include <QMouseEvent>
#include <QScreen>

namespace platform {

WindowShell::WindowShell(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      titleBar_(new TitleBar(this)),
      content_(new QWidget(this))
{
    titleBar_->setZoomEnabled(false);
    setAutoFillBackground(true);
    setPalette(lightPalette());
}

void WindowShell::setContentSize(const QSize &size)
{
    setFixedSize(size.width(), size.height() + titleBar_->height());
    // A hidden window gets its resize event only when shown; pages are placed before that.
    layoutParts();
}

void WindowShell::setTitleBarHeight(int height)
{
    // Measures the content before the bar changes so the content keeps its size: a 400-high window
    // with a 30 bar holds 370 of content, and a 40 bar then makes the window 410.
    const QSize content(width(), this->height() - titleBar_->height());
    titleBar_->setBarHeight(height);
    setContentSize(content);
}

void WindowShell::centerOnScreen()
{
    if (QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void WindowShell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Clearing these flags keeps the window at its fixed size.
    if (event->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void WindowShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void WindowShell::layoutParts()
{
    titleBar_->setGeometry(0, 0, width(), titleBar_->height());
    content_->setGeometry(0, titleBar_->height(), width(), height() - titleBar_->height());
}

void WindowShell::mousePressEvent(QMouseEvent *event)
{
    drag_.press(event);
    QWidget::mousePressEvent(event);
}

void WindowShell::mouseMoveEvent(QMouseEvent *event)
{
    drag_.move(this, event);
    QWidget::mouseMoveEvent(event);
}

} // namespace platform

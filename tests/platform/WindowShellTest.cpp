/*
 * Checks WindowShell, a window made of a title bar over a content view. At a fixed size, it must
 * refuse the zoom button, a double-click on the title bar and a maximise request. A drag on the
 * title bar or on the window background must move it. Helpers find title bar buttons by tooltip
 * and send raw mouse events.
 */
#include "platform/WindowShell.h"
#include "platform/TitleBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QAbstractButton *buttonWithTip(platform::TitleBar *bar, const QString &tip)
{
    for (QAbstractButton *button : bar->findChildren<QAbstractButton *>())
        if (button->toolTip() == tip)
            return button;
    // Null when no button has that tooltip.
    return nullptr;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    // A move event names no button changing state; the buttons held down come from the buttons
    // argument.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(WindowShellTest, FixedSizeWindowRefusesEveryWayToGrow)
{
    platform::WindowShell shell;
    shell.setContentSize(QSize(940, 600));
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    // The window size is the content size plus the title bar's height.
    const QSize size(940, 600 + shell.titleBar()->height());
    EXPECT_EQ(shell.minimumSize(), size);
    EXPECT_EQ(shell.maximumSize(), size);

    QAbstractButton *zoom = buttonWithTip(shell.titleBar(), "Zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->isVisible());
    EXPECT_FALSE(zoom->isEnabled());

    zoom->click();
    // A double-click on the title bar is another way a window grows.
    QTest::mouseDClick(shell.titleBar(), Qt::LeftButton, {}, QPoint(400, 5));
    shell.showMaximized(); // what a window manager's maximise asks for
    QApplication::processEvents();
    // None of the three requests may maximise or resize the window.
    EXPECT_FALSE(shell.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(shell.size(), size);
    EXPECT_EQ(shell.contentView()->size(), QSize(940, 600));
}

TEST(WindowShellTest, DragOnTitleBarOrBackgroundMovesTheWindow)
{
    // The offscreen platform has no system move, so this is the window's own move.
    platform::WindowShell shell;
    shell.setContentSize(QSize(300, 200));
    shell.move(100, 100);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));

    for (QWidget *part : {static_cast<QWidget *>(shell.titleBar()), static_cast<QWidget *>(&shell)}) {
        const QPoint start = shell.pos();
        const QPoint grip(150, 10);
        sendMouse(part, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        sendMouse(part, QEvent::MouseMove, grip + QPoint(40, 25), Qt::LeftButton);
        sendMouse(part, QEvent::MouseButtonRelease, grip + QPoint(40, 25), Qt::NoButton);
        // Each drag moves the window by the mouse offset (40, 25) and leaves its size alone.
        EXPECT_EQ(shell.pos(), start + QPoint(40, 25));
        EXPECT_EQ(shell.size(), QSize(300, 200 + shell.titleBar()->height()));
    }

    // A click, or a tremor below the drag distance, moves nothing.
    const QPoint start = shell.pos();
    sendMouse(shell.titleBar(), QEvent::MouseButtonPress, QPoint(150, 10), Qt::LeftButton);
    // A one-pixel move each way does not count as a drag.
    sendMouse(shell.titleBar(), QEvent::MouseMove, QPoint(151, 11), Qt::LeftButton);
    sendMouse(shell.titleBar(), QEvent::MouseButtonRelease, QPoint(151, 11), Qt::NoButton);
    EXPECT_EQ(shell.pos(), start);
}

} // namespace

/*
 * Makes the arrow popup that the tray status item opens, and reports focus and pointer changes to
 * its delegate. create sets the window flags, shadow and bubble look, and uses the system version
 * number to decide on a blurred background and on the border. setWindowBackgroundBlurRadius sets
 * or removes the KDE blur-behind property on the X11 window and returns early under any other
 * platform.
 */
#include "tray/StatusAttachedWindow.h"

#include "shared/LabelStyle.h"
#include "shared/SystemFacts.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

StatusAttachedWindow::StatusAttachedWindow(QWidget *view, const QPointF &point, QWidget *window, int side,
                                           float distance)
    : ArrowPopupWindow(view, point, window, side, distance)
{
}

StatusAttachedWindow *StatusAttachedWindow::create(QWidget *view, const QPointF &point, QWidget *window, int side,
                                                   float distance, platform::SystemVersion &system)
{
    // A null view gives nullptr, and no window is created.
    if (!view)
        return nullptr;
    auto *panel = new StatusAttachedWindow(view, point, window, side, distance);
    // The panel takes the keyboard focus when it opens and stays above other windows.
    panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
    panel->setWindowFlag(Qt::WindowStaysOnTopHint);
    panel->setWindowOpacity(0.99);
    panel->setHasShadow(true);
    const int version = SystemFacts::versionNumber(system);
    // Only version numbers above 1009 get the blur.
    if (version > 1009)
        panel->setWindowBackgroundBlurRadius(400);
    Bubble bubble;
    bubble.fill = getColor(255, 255, 255, 0.6f);
    bubble.border = getColor(0, 0, 0, 0.34f);
    // Version numbers above 1015 get no border; the others get a 1-pixel one.
    bubble.borderWidth = version > 1015 ? 0 : 1;
    bubble.viewMargin = 2;
    bubble.arrowBaseWidth = 15;
    bubble.arrowHeight = 10;
    bubble.hasArrow = true;
    bubble.cornerRadius = 4;
    panel->setBubble(bubble);
    return panel;
}

void StatusAttachedWindow::focusLost()
{
    if (delegate_)
        delegate_->panelLostFocus();
}

void StatusAttachedWindow::enterEvent(QEnterEvent *event)
{
    ArrowPopupWindow::enterEvent(event);
    if (delegate_)
        delegate_->mouseInWindow(true);
}

void StatusAttachedWindow::leaveEvent(QEvent *event)
{
    ArrowPopupWindow::leaveEvent(event);
    if (delegate_)
        delegate_->mouseInWindow(false);
}

void StatusAttachedWindow::setWindowBackgroundBlurRadius(int radius)
{
    blurRadius_ = radius;
    // The X11 interface is null when the application is not running under X11.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char name[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
    // Passing 0 for only_if_exists creates the atom if it does not exist yet. The reply is
    // allocated by xcb and freed below.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    // winId() creates the native window if it does not exist yet.
    const auto window = xcb_window_t(winId());
    // An empty region stands for the whole window.
    if (radius > 0)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    else
        xcb_delete_property(connection, window, atom->atom);
    // xcb replies belong to the caller and are released with free.
    free(atom);
}

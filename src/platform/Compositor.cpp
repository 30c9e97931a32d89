/*
 * Tells whether windows may be translucent by asking the platform plugin: any Wayland platform
 * counts as composited, the xcb platform asks the X server who owns the compositing selection of
 * screen 0, and any other platform answers no.
 */
#include "platform/Compositor.h"

#include "platform/Services.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// An X11 compositing manager owns the selection _NET_WM_CM_S<screen>.
bool x11CompositorRunning()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static const char name[] = "_NET_WM_CM_S0";
    // The 1 is only_if_exists, so no atom is created: a server where no manager ever claimed the
    // name answers XCB_ATOM_NONE, and sizeof name - 1 leaves out the terminating zero.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    // Both replies are allocated by xcb and freed through std::free; a null reply, as after a
    // connection error, counts as no compositor.
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool Compositor::isRunning()
{
    return services().compositor->running();
}

bool LinuxCompositor::running() const
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith("wayland"))
        return true;
    if (platform == "xcb")
        return x11CompositorRunning();
    return false;
}

} // namespace platform

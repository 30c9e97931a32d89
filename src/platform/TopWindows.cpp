/*
 * Lists the X server's top-level client windows, with their process id and WM_CLASS, through the
 * xcb connection Qt already holds. list reads _NET_CLIENT_LIST from the first screen's root
 * window. It then asks each window for its _NET_WM_PID and WM_CLASS, one blocking round trip per
 * property. Replies are freed through Reply, and windows without a positive pid are dropped.
 */
#include "platform/TopWindows.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// xcb replies come from malloc, so this pointer releases them with free when it goes out of scope.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 1, so an atom the server does not know is not created; the reply then
    // carries XCB_ATOM_NONE.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type, uint32_t longs)
{
    return {xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, longs), nullptr),
            &std::free};
}

} // namespace

std::vector<TopWindow> X11TopWindows::list() const
{
    // Only the X11 platform exposes this native interface; under Wayland, or without an
    // application, the list is empty.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = atom(connection, "_NET_WM_PID");
    if (!screen || clientList == XCB_ATOM_NONE || wmPid == XCB_ATOM_NONE)
        return {};
    // Reads at most 16384 32-bit items, so a longer client list is cut off there.
    const auto clients = property(connection, screen->root, clientList, XCB_ATOM_WINDOW, 16384);
    if (!clients || clients->type != XCB_ATOM_WINDOW || clients->format != 32)
        return {};
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(clients.get()));
    // The value length is in bytes, so dividing by 4 gives the number of window ids.
    const int count = xcb_get_property_value_length(clients.get()) / int(sizeof(xcb_window_t));
    std::vector<TopWindow> found;
    for (int i = 0; i < count; ++i) {
        TopWindow window;
        const auto pid = property(connection, windows[i], wmPid, XCB_ATOM_CARDINAL, 1);
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            window.pid = int(*static_cast<const uint32_t *>(xcb_get_property_value(pid.get())));
        // WM_CLASS holds two NUL-ended strings: the instance, then the class.
        const auto wmClass = property(connection, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        if (wmClass && wmClass->format == 8) {
            const std::string text(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                                   size_t(xcb_get_property_value_length(wmClass.get())));
            // With no NUL the whole text is the instance and className stays empty;
            // "xterm\0XTerm\0" gives "xterm" and "XTerm".
            const size_t end = text.find('\0');
            window.instance = text.substr(0, end);
            if (end != std::string::npos)
                window.className = text.substr(end + 1, text.find('\0', end + 1) - end - 1);
        }
        if (window.pid > 0)
            found.push_back(std::move(window));
    }
    return found;
}

} // namespace platform

#pragma once

#include <string>
#include <vector>

namespace platform {

// One top-level window of the desktop, as its client names it.
struct TopWindow {
    int pid = 0;           // _NET_WM_PID; 0 when the client did not set it
    std::string instance;  // WM_CLASS's first string
    std::string className; // WM_CLASS's second string
};

// The top-level windows of the display, for matching processes to their desktop entries.
class TopWindows {
public:
    virtual ~TopWindows() = default;
    virtual std::vector<TopWindow> list() const = 0;
};

// The windows of the X server's _NET_CLIENT_LIST; nothing without an X display (Wayland
// keeps its clients' windows to the compositor).
class X11TopWindows : public TopWindows {
public:
    std::vector<TopWindow> list() const override;
};

} // namespace platform

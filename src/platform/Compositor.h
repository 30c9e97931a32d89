#pragma once

namespace platform {

// Whether a compositing manager draws the desktop, so that windows may be translucent.
class Compositor {
public:
    virtual ~Compositor() = default;
    virtual bool running() const = 0;
    // The answer of the compositor of the services.
    static bool isRunning();
};

// Wayland always composites; on X11 a compositing manager owns _NET_WM_CM_S0.
class LinuxCompositor : public Compositor {
public:
    bool running() const override;
};

} // namespace platform

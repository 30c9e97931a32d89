#pragma once

#include <optional>

namespace platform {

// Whether a compositing manager draws the desktop, so that windows may be translucent.
class Compositor {
public:
    static bool isRunning();
    // Tests decide the answer; no value asks the display again.
    static void setOverride(std::optional<bool> running);
};

} // namespace platform

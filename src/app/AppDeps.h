#pragma once

#include "tray/TrayDeps.h"

#include <functional>
#include <memory>

class ToolController;
class TrayHost;

namespace platform {
class Clock;
class Workspace;
} // namespace platform

// What the application delegate reaches outside itself; by default the program's own: every
// tool's controller, the desktop's tray, the application's quit, the Linux tray panel and the
// clock that looks for the tray, and the desktop that opens the web pages.
struct AppDeps {
    AppDeps();

    // Makes the controller of a tool id, or null when that tool has none.
    std::function<std::unique_ptr<ToolController>(int id)> tools;
    // Where the tray icon goes now; no host, no tray icon.
    std::function<std::unique_ptr<TrayHost>()> trayHost;
    // What a confirmed Quit calls once the work is told to stop.
    std::function<void()> quit;
    // Made once, so that the toggles' state lasts for the whole run whichever panel shows it.
    TrayDeps tray;
    std::shared_ptr<platform::Clock> clock;
    std::shared_ptr<platform::Workspace> workspace;
};

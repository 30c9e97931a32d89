#pragma once

#include <QString>

#include <memory>

class AudioDevice;
class Backlight;
class CommandRunner;
class QuickToggleState;
class ScreenSaverBus;

namespace platform {
class Clock;
class SettingsList;
class SystemVersion;
class Workspace;
} // namespace platform

// The machine as the tray panel reaches it: the desktop's settings tools, the screen saver,
// the mixer and the backlight, the toggles' state for the whole run, the clock of the panel's
// delays and the settings list. Made once by the application, which hands it to every panel it opens; by
// default the Linux ones. A worker copies what it needs.
struct TrayDeps {
    TrayDeps();

    std::shared_ptr<CommandRunner> commands;
    std::shared_ptr<ScreenSaverBus> screenSaver;
    std::shared_ptr<AudioDevice> audio;
    std::shared_ptr<Backlight> backlight;
    std::shared_ptr<QuickToggleState> state;
    // As in $XDG_CURRENT_DESKTOP ("ubuntu:GNOME").
    QString desktop;
    std::shared_ptr<platform::Clock> clock;
    // The settings list, where the night light's state is kept for the next run.
    std::shared_ptr<platform::SettingsList> settings;
    // Opens the desktop's settings.
    std::shared_ptr<platform::Workspace> workspace;
    // Tells the panel's look and the toggles which system they run on.
    std::shared_ptr<platform::SystemVersion> systemVersion;
};

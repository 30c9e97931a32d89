#pragma once

#include <QString>

#include <memory>

class AudioDevice;
class Backlight;
class CommandRunner;
class QuickToggleState;
class ScreenSaverBus;

// The machine as the tray panel reaches it: the desktop's settings tools, the screen saver,
// the mixer and the backlight, and the toggles' state for the whole run. The program uses the
// Linux ones; tests put doubles in place before a panel is made. A worker copies what it needs.
struct PanelServices {
    std::shared_ptr<CommandRunner> commands;
    std::shared_ptr<ScreenSaverBus> screenSaver;
    std::shared_ptr<AudioDevice> audio;
    std::shared_ptr<Backlight> backlight;
    std::shared_ptr<QuickToggleState> state;
    // As in $XDG_CURRENT_DESKTOP ("ubuntu:GNOME").
    QString desktop;
};

// Made with the Linux services at the first call; lives until the process ends.
PanelServices &panelServices();

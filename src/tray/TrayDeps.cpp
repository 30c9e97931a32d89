/*
 * Builds the default dependencies. It makes new process, screen-saver, ALSA audio, /sys backlight
 * (through logind) and toggle-state objects, and shares the clock, settings, workspace and system
 * version from platform::services(). The desktop is the current desktops joined with ':'.
 */
#include "tray/TrayDeps.h"

#include "platform/DesktopEntry.h"
#include "platform/Services.h"
#include "tray/AudioDevice.h"
#include "tray/Backlight.h"
#include "tray/BrightnessBus.h"
#include "tray/CommandRunner.h"
#include "tray/QuickToggleState.h"
#include "tray/ScreenSaverBus.h"

TrayDeps::TrayDeps()
    : commands(std::make_shared<ProcessCommandRunner>()),
      screenSaver(std::make_shared<DBusScreenSaver>()),
      audio(std::make_shared<AlsaAudioDevice>()),
      backlight(std::make_shared<Backlight>("/sys", std::make_shared<LogindBrightness>())),
      state(std::make_shared<QuickToggleState>()),
      desktop(platform::DesktopEntry::currentDesktops().join(':')),
      clock(platform::services().clock),
      settings(platform::services().settings),
      workspace(platform::services().workspace),
      systemVersion(platform::services().systemVersion)
{
}

/*
 * Builds the single PanelServices the program shares. It holds a process command runner, the D-Bus
 * screen saver, the ALSA mixer, a backlight under /sys that goes through logind, one toggle state,
 * and the desktop name read from the environment.
 */
#include "tray/PanelServices.h"

#include "tray/AudioDevice.h"
#include "tray/Backlight.h"
#include "tray/BrightnessBus.h"
#include "tray/CommandRunner.h"
#include "tray/QuickToggleState.h"
#include "tray/ScreenSaverBus.h"

PanelServices &panelServices()
{
    // A function-local static is set up once, thread-safely, on the first call. It is never
    // deleted, so every reference handed out stays valid until the process ends.
    static PanelServices *services = new PanelServices{
        std::make_shared<ProcessCommandRunner>(),
        std::make_shared<DBusScreenSaver>(),
        std::make_shared<AlsaAudioDevice>(),
        std::make_shared<Backlight>("/sys", std::make_shared<LogindBrightness>()),
        std::make_shared<QuickToggleState>(),
        qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
    };
    return *services;
}

/*
 * Builds the panel's shared services on the first call and returns the same object after that. The
 * object is never freed, so the reference and its shared pointers stay valid until exit.
 */
#include "Tab/PanelServices.h"

#include "Tab/AudioDevice.h"
#include "Tab/Backlight.h"
#include "Tab/BrightnessBus.h"
#include "Tab/CommandRunner.h"
#include "Tab/QuickToggleState.h"
#include "Tab/ScreenSaverBus.h"

PanelServices &panelServices()
{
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

#pragma once

#include "tray/DesktopSetting.h"
#include "tray/TrayDeps.h"

#include <QString>

#include <memory>
#include <vector>

// The eight quick toggles of the panel, widget-free: what each shows and what a click does.
// Every call may block on a desktop tool or the bus for a few seconds: run it on a worker.
class QuickToggles {
public:
    enum Toggle { DesktopIcons, DarkMode, HiddenFiles, ScreenSaver, PreventSleep, DoNotDisturb, NightShift, Dock };
    static constexpr int count = 8;
    static constexpr int toolTimeoutMs = 5000;

    struct State {
        bool on = false;
        bool enabled = true; // false: this desktop cannot do it, and toolTip says why
        QString toolTip;
    };
    struct Outcome {
        State shown;         // what the toggle shows now: the truth after the click
        bool failed = false; // nothing changed
    };

    // Takes what it needs of the platform's services now, on the main thread: the system
    // version, the settings list and the bundle's nshift.
    explicit QuickToggles(TrayDeps deps);

    State read(Toggle toggle) const;
    // Acts on a fresh reading, not on what the panel showed: the setting becomes the opposite
    // of what the desktop has now.
    Outcome change(Toggle toggle);

    // The desktop preferences behind a toggle, none when the desktop has none. The first
    // that answers tells the state; a click writes every one that answers (GTK 3 and GTK 4
    // keep a setting each).
    static std::vector<DesktopSetting> desktopSettings(const QString &desktop, Toggle toggle);

private:
    State readSetting(Toggle toggle) const;
    State readNightLight() const;
    Outcome startScreenSaver();
    Outcome changeSetting(Toggle toggle);
    Outcome changeNightLight();

    TrayDeps services_;
    int systemVersion_;
    QString nshift_;
};

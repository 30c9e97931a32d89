#pragma once

#include <QtGlobal>

#include <mutex>

class ScreenSaverBus;

// What the toggles keep for the whole run, across every opening of the panel: the sleep
// inhibition and the Dock choice.
class QuickToggleState {
public:
    bool isNotSeelp() const;
    // Takes the inhibition; stays off when the bus refuses it.
    bool preventSleep(ScreenSaverBus &bus);
    // false, and still on, when the bus refuses the release.
    bool releasePreventObj(ScreenSaverBus &bus);

    bool dockHidden() const;
    void setDockHide(bool hide);

private:
    mutable std::mutex mutex_;
    bool isNotSeelp_ = false;
    quint32 assertionID_ = 0;
    bool dockHidden_ = false;
};

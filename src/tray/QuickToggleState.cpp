/*
 * Keeps the sleep inhibition and the Dock choice behind one mutex, so panel workers on any thread
 * can read and change them. The inhibition's cookie is kept while the inhibition is held and is
 * handed back on release.
 */
#include "tray/QuickToggleState.h"

#include "platform/Log.h"
#include "tray/ScreenSaverBus.h"

bool QuickToggleState::isNotSeelp() const
{
    std::lock_guard lock(mutex_);
    return isNotSeelp_;
}

bool QuickToggleState::preventSleep(ScreenSaverBus &bus)
{
    std::lock_guard lock(mutex_);
    // Asking again while held would overwrite the cookie of the first inhibition, which could then
    // never be released.
    if (isNotSeelp_)
        return true;
    // The mutex stays locked across this blocking bus call, so a concurrent read of the state
    // waits for it to finish.
    const std::optional<quint32> cookie = bus.inhibit("Pumicor", "PreventUserIdleDisplaySleep");
    if (!cookie)
        return false;
    assertionID_ = *cookie;
    isNotSeelp_ = true;
    platform::log("prevent sleep!");
    return true;
}

bool QuickToggleState::releasePreventObj(ScreenSaverBus &bus)
{
    std::lock_guard lock(mutex_);
    if (!isNotSeelp_)
        return true;
    // A refused release leaves the display kept awake, so the toggle stays on.
    if (!bus.unInhibit(assertionID_))
        return false;
    isNotSeelp_ = false;
    return true;
}

bool QuickToggleState::dockHidden() const
{
    std::lock_guard lock(mutex_);
    return dockHidden_;
}

void QuickToggleState::setDockHide(bool hide)
{
    std::lock_guard lock(mutex_);
    dockHidden_ = hide;
}

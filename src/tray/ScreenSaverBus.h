#pragma once

#include "platform/PathError.h"

#include <QString>

#include <optional>

// The session's screen saver: start it, and keep the display awake while an inhibition is
// held. Blocking calls with a time limit; callers run them on a worker.
class ScreenSaverBus {
public:
    virtual ~ScreenSaverBus() = default;
    // false when nobody on the bus started it, with `failure` naming the last service asked
    // and the bus's words.
    virtual bool setActive(bool active, platform::PathError *failure) = 0;
    // The cookie of a new inhibition, or nothing when it was refused.
    virtual std::optional<quint32> inhibit(const QString &application, const QString &reason) = 0;
    virtual bool unInhibit(quint32 cookie) = 0;
};

// The screen saver on the session bus: GNOME's org.gnome.ScreenSaver, then
// org.freedesktop.ScreenSaver, which the other desktops answer (GNOME answers it only for
// inhibitions). An inhibition lasts as long as the bus connection, that is until the process
// ends, unless it is released.
class DBusScreenSaver : public ScreenSaverBus {
public:
    static constexpr int timeoutMs = 3000;

    bool setActive(bool active, platform::PathError *failure) override;
    std::optional<quint32> inhibit(const QString &application, const QString &reason) override;
    bool unInhibit(quint32 cookie) override;
};

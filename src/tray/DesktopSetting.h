#pragma once

#include "tray/CommandRunner.h"

#include <QString>

#include <optional>

// One on/off preference of the desktop, read and written with the desktop's own settings
// tool: `gsettings` (GNOME) or `xfconf-query` (Xfce). "On" is the toggle's sense: for "hide
// the desktop icons" it is the value that hides them.
class DesktopSetting {
public:
    static constexpr int timeoutMs = 3000;

    static DesktopSetting gsettings(QString schema, QString key, QString onValue, QString offValue);
    // A property that is not set yet reads as off; writes create it with `type`.
    static DesktopSetting xfconf(QString channel, QString property, QString type, QString onValue, QString offValue);

    // The state, or nothing when the desktop cannot tell (tool missing, no such key); `why`
    // then says so for the user.
    std::optional<bool> read(CommandRunner &runner, QString *why = nullptr) const;
    bool write(CommandRunner &runner, bool on) const;

    QString program() const;

private:
    enum class Tool { GSettings, Xfconf };
    DesktopSetting(Tool tool, QString group, QString key, QString type, QString onValue, QString offValue);

    Tool tool_;
    QString group_; // schema or channel
    QString key_;   // key or property
    QString type_;  // xfconf's value type
    QString onValue_;
    QString offValue_;
};

#pragma once

#include "platform/PathError.h"
#include "tray/CommandRunner.h"

#include <QString>
#include <QStringList>

#include <optional>

// One on/off preference of the desktop, read and written with the desktop's own settings
// tool: `gsettings` (GNOME) or `xfconf-query` (Xfce). "On" is the toggle's sense: for "hide
// the desktop icons" it is the value that hides them.
class DesktopSetting {
public:
    static constexpr int timeoutMs = 3000;

    static DesktopSetting gsettings(QString schema, QString key, QString onValue, QString offValue);
    // A list key that is on while it holds `member`; a write adds or removes only that member.
    static DesktopSetting gsettingsMember(QString schema, QString key, QString member);
    // A property that is not set yet reads as off; writes create it with `type`.
    static DesktopSetting xfconf(QString channel, QString property, QString type, QString onValue, QString offValue);

    // The setting means something only while `schema` is installed (an extension's, say);
    // without it the setting is unknown and `why` tells the user.
    DesktopSetting requiring(QString schema, QString why) const;

    // The state, or nothing when the desktop cannot tell, with `failure` set: ENOENT at the
    // tool (not installed) or at the required schema, ETIMEDOUT at the tool (no answer),
    // ENOTSUP at the key (not on this desktop), EBADMSG at a list key that holds no list.
    std::optional<bool> read(CommandRunner &runner, platform::PathError *failure = nullptr) const;
    // What the user is told of a failure `read` gave.
    QString unknownText(const platform::PathError &failure) const;
    bool write(CommandRunner &runner, bool on) const;

    QString program() const;
    // The schema or channel, and the key or property.
    QString group() const { return group_; }
    QString key() const { return key_; }
    QString requiredSchema() const { return requiredSchema_; }

    // A GVariant string list as gsettings prints it ("@as []", "['a', 'b']"); nothing when it
    // is not one. And the text that gives it back.
    static std::optional<QStringList> parseList(const QString &text);
    static QString listText(const QStringList &list);

private:
    enum class Tool { GSettings, Xfconf };
    DesktopSetting(Tool tool, QString group, QString key, QString type, QString onValue, QString offValue);

    // gsettings' value of the key, quotes and all, or nothing with `failure` set.
    std::optional<QString> readValue(CommandRunner &runner, platform::PathError *failure) const;
    std::string keyText() const;

    Tool tool_;
    QString group_; // schema or channel
    QString key_;   // key or property
    QString type_;  // xfconf's value type
    QString onValue_;
    QString offValue_;
    QString member_; // set for a list key
    QString requiredSchema_;
    QString requiredWhy_;
};

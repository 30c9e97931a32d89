#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The [Desktop Entry] group of a desktop entry file, read by the freedesktop.org rules:
// UTF-8 text, that group first, every other line a comment, a group header or key=value.
// Keys are kept untranslated; a translated key ("Name[de]") is a key of its own.
class DesktopEntry {
public:
    // nullopt when the text breaks those rules or lacks Type or Name.
    static std::optional<DesktopEntry> parse(const QByteArray &text);
    // The entry in a file, read only when it is a regular file of a sane size (never blocking
    // on a FIFO); nullopt otherwise or when parse() refuses it. A link is followed: Flatpak's
    // exported entries are links.
    static std::optional<DesktopEntry> read(const std::string &path);

    // Whether the entry shows in a session of these desktops ($XDG_CURRENT_DESKTOP's names):
    // OnlyShowIn must name one of them, NotShowIn none.
    bool shownIn(const QStringList &desktops) const;
    // The names of $XDG_CURRENT_DESKTOP ("ubuntu:GNOME" is ubuntu and GNOME).
    static QStringList currentDesktops();
    // A list value ("GNOME;KDE;"): its items, string escapes undone.
    QStringList list(const QString &key) const;

    // The value with the string escapes (\s \n \t \r \\) undone; empty when missing.
    QString value(const QString &key) const;
    // "true" only; anything else is false.
    bool boolean(const QString &key) const { return values_.value(key) == QLatin1String("true"); }

    // A string value written so that parse() gives `text` back.
    static QString escapeValue(const QString &text);
    // One argument of an Exec value: quoted, with ", `, $ and \ escaped and % doubled.
    // Still a raw string: pass the whole Exec line through escapeValue.
    static QString quoteExecArgument(const QString &argument);

    // The application entry with that desktop-file id in the applications folders of the
    // data folders ($XDG_DATA_HOME, then $XDG_DATA_DIRS); empty when none has it.
    static std::string findApplication(const std::string &desktopFileId);
    static std::vector<std::string> applicationFolders();

private:
    QHash<QString, QString> values_; // raw, still escaped
};

} // namespace platform

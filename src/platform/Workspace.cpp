/*
 * Hands requests to the Linux desktop. Paths become percent-encoded file URLs that keep every
 * byte; URLs and files go to QDesktopServices; revealing items calls ShowItems on FileManager1
 * over the session D-Bus and falls back to opening the first item's folder; the settings program
 * is picked from a table matched against $XDG_CURRENT_DESKTOP and started detached. Each call
 * returns whether the request was handed over.
 */
#include "platform/Workspace.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>

namespace platform {

namespace {

// One desktop and a settings program for it; a desktop may appear more than once, and its programs
// are tried in table order.
struct SettingsApp {
    const char *desktop; // as named in $XDG_CURRENT_DESKTOP
    const char *program;
};

// In order of preference when the desktop is unknown.
constexpr SettingsApp settingsApps[] = {
    {"GNOME", "gnome-control-center"}, {"Unity", "gnome-control-center"},  {"KDE", "systemsettings"},
    {"KDE", "systemsettings5"},        {"XFCE", "xfce4-settings-manager"}, {"X-Cinnamon", "cinnamon-settings"},
    {"Cinnamon", "cinnamon-settings"}, {"MATE", "mate-control-center"},    {"Budgie", "budgie-control-center"},
    {"LXQt", "lxqt-config"},
};

QByteArray fileUri(const std::string &path)
{
    return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/");
}

} // namespace

QUrl LinuxWorkspace::fileUrl(const std::string &path)
{
    return QUrl::fromEncoded(fileUri(path), QUrl::StrictMode);
}

bool LinuxWorkspace::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool LinuxWorkspace::openPath(const std::string &path)
{
    return !path.empty() && QDesktopServices::openUrl(fileUrl(path));
}

bool LinuxWorkspace::revealInFileManager(const std::vector<std::string> &paths)
{
    if (paths.empty())
        return false;
    QStringList uris;
    for (const std::string &path : paths)
        uris.append(QString::fromLatin1(fileUri(path)));
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // The second argument is the startup id, passed empty.
    call << uris << QString();
    // Waits at most 5000 ms for the file manager to answer.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    log(QString("File manager cannot show items: %1").arg(reply.errorMessage()));
    // A bare name such as "a.txt" has an empty parent, so "/" is opened instead.
    const std::string parent = std::filesystem::path(paths.front()).parent_path().string();
    return openPath(parent.empty() ? std::string("/") : parent);
}

QString LinuxWorkspace::settingsProgram(const QString &currentDesktop,
                                        const std::function<QString(const QString &)> &find)
{
    // For "ubuntu:GNOME", "ubuntu" matches no entry and "GNOME" tries gnome-control-center; a
    // named desktop whose programs are all missing falls through to the next name, then to the
    // whole table.
    for (const QString &desktop : currentDesktop.split(':', Qt::SkipEmptyParts))
        for (const SettingsApp &app : settingsApps)
            if (desktop.compare(QLatin1String(app.desktop), Qt::CaseInsensitive) == 0)
                if (const QString found = find(QLatin1String(app.program)); !found.isEmpty())
                    return found;
    for (const SettingsApp &app : settingsApps)
        if (const QString found = find(QLatin1String(app.program)); !found.isEmpty())
            return found;
    return {};
}

bool LinuxWorkspace::openSystemSettings()
{
    const QString program = settingsProgram(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                            [](const QString &name) { return QStandardPaths::findExecutable(name); });
    if (program.isEmpty()) {
        log("No settings application found");
        return false;
    }
    return QProcess::startDetached(program, {});
}

} // namespace platform

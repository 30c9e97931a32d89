// nshift STRENGTH: turns the desktop's night light on (STRENGTH 1 to 100, warmer as it grows)
// or off (0). Exits 0 when the desktop took the change, 1 on bad arguments, 2 when the
// desktop has no night light we can set, 3 when its settings tool failed.
//
// Turning it on makes the night light manual and all-day; the user's own schedule and colour
// are kept first, in nshift-schedule of Pumicor's config folder, and put back when it is
// turned off.

#include "platform/Log.h"
#include "platform/ProgramRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

constexpr std::chrono::milliseconds timeLimit{5000};
const QString schema = QStringLiteral("org.gnome.settings-daemon.plugins.color");
// What turning on changes, besides switching it on.
const QStringList scheduleKeys = {"night-light-temperature", "night-light-schedule-automatic",
                                  "night-light-schedule-from", "night-light-schedule-to"};

bool isGnome()
{
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
        if (name.compare("GNOME", Qt::CaseInsensitive) == 0 || name.compare("Unity", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

platform::ProgramRunner::Result gsettings(const QStringList &arguments)
{
    platform::ProgramRunner::Options options;
    options.limit = options.startLimit = timeLimit;
    const platform::ProgramRunner::Result result = platform::ProgramRunner::run("gsettings", arguments, options);
    const QString call = arguments.join(' ');
    if (!result.started)
        std::fprintf(stderr, "%s\n",
                     qPrintable(platform::failureLine("nshift: gsettings cannot be started", result.startError)));
    else if (result.timedOut)
        std::fprintf(stderr, "nshift: gsettings %s did not answer\n", qPrintable(call));
    else if (!result.ok())
        std::fprintf(stderr, "nshift: gsettings %s failed with %d: %s\n", qPrintable(call), result.exitCode,
                     (result.err.isEmpty() ? result.out : result.err).trimmed().constData());
    return result;
}

bool gsettingsSet(const QString &key, const QString &value)
{
    return gsettings({"set", schema, key, value}).ok();
}

QString savedSchedulePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return config + "/pumicor/nshift-schedule";
}

// Keeps the user's schedule as "key value" lines, once: a second "on" keeps the first copy,
// which is still the user's own.
bool saveSchedule()
{
    const QString path = savedSchedulePath();
    if (QFile::exists(path))
        return true;
    QByteArray lines;
    for (const QString &key : scheduleKeys) {
        const platform::ProgramRunner::Result result = gsettings({"get", schema, key});
        if (!result.ok())
            return false;
        lines += key.toUtf8() + ' ' + result.out.trimmed() + '\n';
    }
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.commit();
}

// Puts back what saveSchedule kept; only our four keys, each value as gsettings printed it.
bool restoreSchedule()
{
    const QString path = savedSchedulePath();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool restored = true;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QString key = QString::fromUtf8(line.left(space));
        if (space <= 0 || !scheduleKeys.contains(key))
            continue;
        restored = gsettingsSet(key, QString::fromUtf8(line.mid(space + 1))) && restored;
    }
    file.close();
    // Kept for the next try when the desktop refused some of it.
    return restored && QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool ok = false;
    const int strength = args.size() == 1 ? args.front().toInt(&ok) : -1;
    if (!ok || strength < 0 || strength > 100) {
        std::fprintf(stderr, "usage: nshift STRENGTH (0 turns the night light off, 1 to 100 on)\n");
        return 1;
    }
    if (!isGnome()) {
        std::fprintf(stderr, "nshift: this desktop has no night light that can be set\n");
        return 2;
    }
    if (strength == 0)
        return gsettingsSet("night-light-enabled", "false") && restoreSchedule() ? 0 : 3;
    if (!saveSchedule()) {
        std::fprintf(stderr, "nshift: the night light's schedule cannot be kept, so it is left alone\n");
        return 3;
    }
    // From 6500 K (none) down to 1700 K at full strength; on all day, like a manual "on".
    const int kelvin = 6500 - strength * 48;
    const bool done =
        gsettingsSet("night-light-temperature", QString("uint32 %1").arg(kelvin))
        && gsettingsSet("night-light-schedule-automatic", "false") && gsettingsSet("night-light-schedule-from", "0.0")
        && gsettingsSet("night-light-schedule-to", "23.99") && gsettingsSet("night-light-enabled", "true");
    return done ? 0 : 3;
}

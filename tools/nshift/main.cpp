// nshift STRENGTH: turns the desktop's night light on (STRENGTH 1 to 100, warmer as it grows)
// or off (0). Exits 0 when the desktop took the change, 1 on bad arguments, 2 when the
// desktop has no night light we can set, 3 when its settings tool failed.

#include "platform/ProgramRunner.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr std::chrono::milliseconds timeLimit{5000};
const QString schema = QStringLiteral("org.gnome.settings-daemon.plugins.color");

bool isGnome()
{
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
        if (name.compare("GNOME", Qt::CaseInsensitive) == 0 || name.compare("Unity", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool gsettingsSet(const QString &key, const QString &value)
{
    platform::ProgramRunner::Options options;
    options.limit = options.startLimit = timeLimit;
    options.errors = platform::ProgramRunner::Errors::Forwarded;
    const platform::ProgramRunner::Result result = platform::ProgramRunner::run("gsettings", {"set", schema, key, value}, options);
    if (!result.started)
        std::fprintf(stderr, "nshift: gsettings cannot be started\n");
    else if (result.timedOut)
        std::fprintf(stderr, "nshift: gsettings did not answer\n");
    return result.ok();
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
        return gsettingsSet("night-light-enabled", "false") ? 0 : 3;
    // From 6500 K (none) down to 1700 K at full strength; on all day, like a manual "on".
    const int kelvin = 6500 - strength * 48;
    const bool done = gsettingsSet("night-light-temperature", QString("uint32 %1").arg(kelvin)) &&
                      gsettingsSet("night-light-schedule-automatic", "false") &&
                      gsettingsSet("night-light-schedule-from", "0.0") &&
                      gsettingsSet("night-light-schedule-to", "23.99") && gsettingsSet("night-light-enabled", "true");
    return done ? 0 : 3;
}

/*
 * Sends log lines through whichever Log the services hold; the system one writes each line to
 * standard error and to syslog. Debug lines reach standard error only.
 */
#include "platform/Log.h"

#include "platform/DisplayPath.h"
#include "platform/Services.h"

#include <cstdio>
#include <syslog.h>

namespace platform {

// The environment variable is read once, here, so setting it later does not turn debug lines on
// for this log.
SystemLog::SystemLog() : debugEnabled_(qEnvironmentVariableIsSet("PUMICOR_DEBUG"))
{
    openlog("pumicor", LOG_PID, LOG_USER);
}

void SystemLog::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "pumicor: %s\n", bytes.constData());
    syslog(LOG_NOTICE, "%s", bytes.constData());
}

void SystemLog::debug(const QString &line)
{
    if (debugEnabled_)
        std::fprintf(stderr, "pumicor: %s\n", line.toUtf8().constData());
}

void log(const QString &line)
{
    services().log->write(line);
}

void logDebug(const QString &line)
{
    services().log->debug(line);
}

QString failureLine(const QString &what, const PathError &error)
{
    // An errno of 0 means the source gave words of its own instead of a number, so those words are
    // shown.
    if (error.error == 0)
        return QStringLiteral("%1: %2 %3").arg(what, QString::fromStdString(error.said), displayPath(error.path));
    return QStringLiteral("%1: %2 (%3) %4")
        .arg(what, errnoText(error.error), QString::number(error.error), displayPath(error.path));
}

bool debugLogging()
{
    return services().log->wantsDebug();
}

} // namespace platform

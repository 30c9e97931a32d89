#pragma once

#include "platform/PathError.h"

#include <QString>
#include <cstring>
#include <memory>

namespace platform {

// The system log: standard error and syslog, with the program's own texts.
class Log {
public:
    virtual ~Log() = default;
    virtual void write(const QString &line) = 0;
    // Lines that would flood the log in normal use (one per file, say).
    virtual void debug(const QString &line) = 0;
    // Whether debug() lines go anywhere, so that callers need not put them together.
    virtual bool wantsDebug() const { return true; }
};

class SystemLog : public Log {
public:
    SystemLog();
    void write(const QString &line) override;
    void debug(const QString &line) override;
    bool wantsDebug() const override { return debugEnabled_; }

private:
    bool debugEnabled_;
};

void log(const QString &line);
void logDebug(const QString &line);
bool debugLogging();

// An errno value as a log line shows it.
inline QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A failure on a path as a log line shows it: "<what failed>: <errno text> (<errno>) <path>",
// or "<what failed>: <the source's words> <path>" where the source gave no errno.
QString failureLine(const QString &what, const PathError &error);

} // namespace platform

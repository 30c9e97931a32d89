#include "platform/ProgramRunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

// While output is handed over or a stop may come, the wait is cut into slices this long.
constexpr qint64 sliceMs = 100;
// How long a killed program is given to be reaped.
constexpr int reapMs = 5000;

int clampMs(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, INT_MAX));
}

// Why QProcess could not start the program. A failed fork or exec is told as "<call>: <the
// errno's text>", which gives the errno back; what it cannot name counts as an exec failure.
int startErrno(const QProcess &process)
{
    if (process.error() == QProcess::Timedout)
        return ETIMEDOUT;
    const QString told = process.errorString();
    const qsizetype colon = told.lastIndexOf(QLatin1String(": "));
    const QString text = colon < 0 ? told : told.mid(colon + 2);
    for (int error = 1; error < 256; ++error)
        if (qt_error_string(error) == text)
            return error;
    return ENOEXEC;
}

class Child {
public:
    Child(QProcess &process, bool ownGroup) : process_(process), ownGroup_(ownGroup) {}

    void signal(int signal)
    {
        // Never 0 or 1: kill(-0) would reach our own group, kill(-1) every process we may signal.
        const qint64 pid = process_.processId();
        if (ownGroup_ && pid > 1)
            ::kill(-pid_t(pid), signal);
        signal == SIGKILL ? process_.kill() : process_.terminate();
    }
    void kill()
    {
        signal(SIGKILL);
        process_.waitForFinished(reapMs);
    }

private:
    QProcess &process_;
    const bool ownGroup_;
};

} // namespace

ProgramRunner::Result ProgramRunner::run(const QString &program, const QStringList &arguments, const Options &options)
{
    Result result;
    QProcess process;
    if (options.errors == Errors::Merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else if (options.errors == Errors::Forwarded)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (options.input.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
    if (options.environment)
        process.setProcessEnvironment(*options.environment);
    if (options.ownGroup)
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
    Child child(process, options.ownGroup);

    process.start(program, arguments);
    if (!process.waitForStarted(clampMs(options.startLimit.count()))) {
        result.startError = {startErrno(process), QFile::encodeName(program).toStdString()};
        if (process.state() != QProcess::NotRunning) // still starting: it must not run on unseen
            child.kill();
        return result;
    }
    result.started = true;
    if (!options.input.isEmpty()) {
        // Written out while the run is waited for.
        process.write(options.input);
        process.closeWriteChannel();
    }

    const QDeadlineTimer deadline(options.limit);
    const bool quietCounts = options.output && options.quietLimit.count() > 0;
    QDeadlineTimer quiet(quietCounts ? options.quietLimit : std::chrono::milliseconds(0));
    const bool polling = options.output || options.stop;
    const auto handOver = [&] {
        if (!options.output)
            return;
        bool heard = false;
        if (const QByteArray data = process.readAllStandardOutput(); !data.isEmpty()) {
            options.output(data, false);
            heard = true;
        }
        if (options.errors == Errors::Apart) {
            if (const QByteArray data = process.readAllStandardError(); !data.isEmpty()) {
                options.output(data, true);
                heard = true;
            }
        }
        if (heard && quietCounts)
            quiet.setRemainingTime(options.quietLimit);
    };
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || (quietCounts && quiet.hasExpired())) {
            result.timedOut = true;
            child.kill();
            break;
        }
        if (options.stop && options.stop->load()) {
            result.stopped = true;
            child.signal(SIGTERM);
            if (!process.waitForFinished(clampMs(options.stopGrace.count())))
                child.kill();
            break;
        }
        const qint64 remaining = deadline.remainingTime();
        const int wait = clampMs(polling ? std::min(remaining, sliceMs) : remaining);
        // A program that closed its output but runs on is waited for, not polled in a loop.
        if (!options.output || !process.waitForReadyRead(wait))
            process.waitForFinished(wait);
        handOver();
    }
    handOver();
    if (!options.output) {
        result.out = process.readAllStandardOutput();
        if (options.errors == Errors::Apart)
            result.err = process.readAllStandardError();
    }
    if (!result.timedOut && !result.stopped && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace platform

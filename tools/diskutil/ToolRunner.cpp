#include "ToolRunner.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

namespace diskutil {

QString ToolRunner::Result::failure(const QString &program) const
{
    if (!found)
        return program + QStringLiteral(" is not installed");
    if (!started)
        return program + QStringLiteral(" could not be started");
    if (timedOut)
        return program + QStringLiteral(" did not finish in time and was stopped");
    // a tool's complaint opens its standard error; without one, its last word is on standard output
    const QString said = err.trimmed().isEmpty()
        ? QString::fromLocal8Bit(out).trimmed().section(QLatin1Char('\n'), -1)
        : QString::fromLocal8Bit(err).trimmed().section(QLatin1Char('\n'), 0, 0);
    return program + QStringLiteral(" failed (exit status %1)").arg(exitCode)
        + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
}

ToolRunner::ToolRunner(QStringList searchPath) : searchPath_(std::move(searchPath)) {}

QString ToolRunner::find(const QString &program) const
{
    // findExecutable falls back to $PATH when given no folders; tools come only from ours
    return searchPath_.isEmpty() ? QString() : QStandardPaths::findExecutable(program, searchPath_);
}

bool ToolRunner::has(const QString &program) const
{
    return !find(program).isEmpty();
}

ToolRunner::Result ToolRunner::run(const QString &program, const QStringList &arguments,
    std::chrono::milliseconds limit, const LineSink &lines) const
{
    Result result;
    const QString path = find(program);
    if (path.isEmpty())
        return result;
    result.found = true;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), searchPath_.join(QLatin1Char(':')));
    // Tool messages are parsed and shown as they are; keep them in one language.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    const QDeadlineTimer deadline(limit);
    QByteArray pending[2];
    auto handOver = [&](bool all) {
        for (const bool error : {false, true}) {
            QByteArray &text = pending[error];
            text += error ? process.readAllStandardError() : process.readAllStandardOutput();
            for (qsizetype end; (end = text.indexOf('\n')) >= 0; text.remove(0, end + 1))
                lines(text.left(end), error);
            if (all && !text.isEmpty()) {
                lines(text, error);
                text.clear();
            }
        }
    };
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            result.timedOut = true;
            process.kill();
            process.waitForFinished(5000);
            break;
        }
        process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
        if (lines)
            handOver(false);
    }
    if (lines) {
        handOver(true);
    } else {
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
    }
    if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace diskutil

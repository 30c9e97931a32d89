/*
 * Runs one program to completion through QProcess, with standard input tied to the null device and
 * both output streams merged. The same limit bounds the start and then the run; on an overrun the
 * process is killed and its output so far is kept.
 */
#include "Tab/CommandRunner.h"

#include <QProcess>

CommandRunner::Result ProcessCommandRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    Result result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.timedOut = true;
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    // A crash leaves exitCode at -1, so ok() is false even when the crashed process reported 0.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

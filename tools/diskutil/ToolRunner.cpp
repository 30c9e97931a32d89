/*
 * Looks up each tool only in the folders it was given, runs it through ProgramRunner with a time
 * limit, a PATH made of those same folders and the C locale, and can split its output into lines
 * for a sink. failure turns a Result that is not ok into one line naming the program and the
 * reason.
 */
#include "ToolRunner.h"

#include <QStandardPaths>

namespace diskutil {

QString ToolRunner::Result::failure(const QString &program) const
{
    if (!found)
        return program + QStringLiteral(" is not installed");
    if (!started)
        return program + QStringLiteral(" could not be started");
    // Causes are tried in order: not found, not started, timed out, and only then the exit status
    // with the tool's own message.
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
    // A tool missing from the search path leaves found false and starts nothing.
    if (path.isEmpty())
        return result;
    result.found = true;
    platform::ProgramRunner::Options options;
    options.limit = limit;
    options.startLimit = std::chrono::seconds(10);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's PATH holds only the same folders, so any tool it starts in turn comes from them
    // too.
    environment.insert(QStringLiteral("PATH"), searchPath_.join(QLatin1Char(':')));
    // Tool messages are parsed and shown as they are; keep them in one language.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    options.environment = environment;
    QByteArray pending[2];
    if (lines) {
        options.output = [&](const QByteArray &data, bool error) {
            // pending[0] collects standard output and pending[1] standard error, so a line split
            // across two reads is joined before it is handed on.
            QByteArray &text = pending[error];
            text += data;
            // Each complete line is passed on without its newline and cut from the buffer; a
            // trailing partial line waits for more data.
            for (qsizetype end; (end = text.indexOf('\n')) >= 0; text.remove(0, end + 1))
                lines(text.left(end), error);
        };
    }
    // Only the base part of result is overwritten, so found keeps the true set above.
    static_cast<platform::ProgramRunner::Result &>(result) = platform::ProgramRunner::run(path, arguments, options);
    // After the process ends, text left without a final newline is passed on, standard output
    // first.
    for (const bool error : {false, true})
        if (lines && !pending[error].isEmpty())
            lines(pending[error], error);
    return result;
}

} // namespace diskutil

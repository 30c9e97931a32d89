/*
 * Finds the bundle's disk utility and runs it through ProgramRunner in its own process group
 * within the given limit. A failed result is turned into one line for the user.
 */
#include "disks/DiskUtilRunner.h"

#include "platform/Bundle.h"

QString DiskUtilRunner::Result::failure() const
{
    const QList<QByteArray> lines = err.trimmed().split('\n');
    // The last non-blank line of standard error wins over how the process ended; only without one
    // are start failure, timeout and exit status checked, in that order.
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
        return QString::fromUtf8(lines.back().trimmed());
    if (!started)
        return QStringLiteral("the disk utility could not be started");
    if (timedOut)
        return QStringLiteral("the disk utility did not answer in time");
    return QStringLiteral("the disk utility ended with status %1").arg(exitCode);
}

QString DiskUtilRunner::program()
{
    return platform::Bundle::toolPath(QStringLiteral("diskutil"));
}

DiskUtilRunner::Result DiskUtilRunner::run(const QStringList &arguments, std::chrono::milliseconds limit)
{
    Result result;
    const QString path = program();
    // Without a utility path, the default-constructed Result is returned and nothing is run.
    if (path.isEmpty())
        return result;
    platform::ProgramRunner::Options options;
    options.limit = limit;
    options.ownGroup = true;
    // Only the ProgramRunner part of result is assigned, since the derived type adds a method but
    // no data.
    static_cast<platform::ProgramRunner::Result &>(result) = platform::ProgramRunner::run(path, arguments, options);
    return result;
}

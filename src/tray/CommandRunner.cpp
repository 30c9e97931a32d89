/*
 * Adapts CommandRunner to platform::ProgramRunner. The one timeout serves as both the start limit
 * and the run limit, and standard error is merged into the output.
 */
#include "tray/CommandRunner.h"

CommandRunner::Result ProcessCommandRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    platform::ProgramRunner::Options options;
    options.limit = options.startLimit = std::chrono::milliseconds(timeoutMs);
    options.errors = platform::ProgramRunner::Errors::Merged;
    return platform::ProgramRunner::run(program, arguments, options);
}

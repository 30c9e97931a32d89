#pragma once

#include "platform/ProgramRunner.h"

#include <QString>
#include <QStringList>

// Runs a program with an argument list (never through a shell) and a time limit, and tells
// what came of it; standard error is read with standard output, into `out`. Blocking:
// callers run it on a worker.
class CommandRunner {
public:
    using Result = platform::ProgramRunner::Result;

    virtual ~CommandRunner() = default;
    virtual Result run(const QString &program, const QStringList &arguments, int timeoutMs) = 0;
};

class ProcessCommandRunner : public CommandRunner {
public:
    Result run(const QString &program, const QStringList &arguments, int timeoutMs) override;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a program with an argument list (never through a shell) and a time limit, and tells
// what came of it. Blocking: callers run it on a worker.
class CommandRunner {
public:
    struct Result {
        bool started = false;  // the program could be started
        bool timedOut = false; // it ran past the limit and was killed
        int exitCode = -1;     // valid when it started, did not time out and exited normally
        QByteArray output;     // standard output and standard error together

        bool ok() const { return started && !timedOut && exitCode == 0; }
    };

    virtual ~CommandRunner() = default;
    virtual Result run(const QString &program, const QStringList &arguments, int timeoutMs) = 0;
};

class ProcessCommandRunner : public CommandRunner {
public:
    Result run(const QString &program, const QStringList &arguments, int timeoutMs) override;
};

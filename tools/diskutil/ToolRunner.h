#pragma once

#include "platform/ProgramRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace diskutil {

// Runs the system's disk tools: found only in the given folders, started with an argument
// list (never a shell), stopped at a time limit, their exit status read.
class ToolRunner {
public:
    struct Result : platform::ProgramRunner::Result {
        bool found = false;
        // What went wrong, in one line, for a result that is not ok().
        QString failure(const QString &program) const;
    };
    // A line of standard output, or of standard error when `error` is set.
    using LineSink = std::function<void(const QByteArray &line, bool error)>;

    explicit ToolRunner(QStringList searchPath);

    bool has(const QString &program) const;
    // With `lines`, the output is handed over line by line as it comes.
    Result run(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit,
               const LineSink &lines = {}) const;

private:
    QString find(const QString &program) const;

    QStringList searchPath_;
};

} // namespace diskutil

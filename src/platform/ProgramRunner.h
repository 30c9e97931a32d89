#pragma once

#include "platform/PathError.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// Runs one outside program: started with an argument list (never through a shell), its
// standard input empty or the bytes it is given, its output read from the pipes, ended at a
// time limit or when told to stop, and its exit status read. Blocking: call it from a worker
// (or from a tool's own main function).
class ProgramRunner {
public:
    enum class Errors {
        Apart,     // standard error is kept in `err`
        Merged,    // standard error is read with standard output, into `out`
        Forwarded, // standard error goes to ours
    };
    // Output as it is read: a piece of standard output, or of standard error when `error` is set.
    using OutputSink = std::function<void(const QByteArray &data, bool error)>;

    struct Options {
        std::chrono::milliseconds limit{30'000};
        std::chrono::milliseconds startLimit{30'000};
        Errors errors = Errors::Apart;
        // Start the program in a process group of its own, so that a time-out or a stop
        // ends whatever it started too.
        bool ownGroup = false;
        // Written to the program's standard input, which is closed after them; with none the
        // input is empty from the start.
        QByteArray input;
        // Replaces the environment the program inherits.
        std::optional<QProcessEnvironment> environment;
        // With a sink, the output is handed over as it comes and not kept in the result.
        OutputSink output;
        // With a sink: the program is ended as past its limit once it has written nothing for
        // this long (0: no such limit), so a program that reports its progress may take as
        // long as it keeps making some.
        std::chrono::milliseconds quietLimit{0};
        // Once set, the program is asked to end (SIGTERM), and killed after `stopGrace`.
        const std::atomic<bool> *stop = nullptr;
        std::chrono::milliseconds stopGrace{5'000};
    };

    struct Result {
        bool started = false;  // the program could be started
        bool timedOut = false; // it ran past the limit and was killed
        bool stopped = false;  // it was ended because the caller stopped it
        int exitCode = -1;     // valid when it exited by itself, normally
        // Why it could not be started: the errno (ENOENT for a program that is not there,
        // EACCES for one that may not be run, ETIMEDOUT for a start past `startLimit`) with
        // the program's path.
        PathError startError;
        QByteArray out;
        QByteArray err;

        bool ok() const { return started && !timedOut && !stopped && exitCode == 0; }
    };

    static Result run(const QString &program, const QStringList &arguments, const Options &options);
};

} // namespace platform

#pragma once

#include "platform/ProgramRunner.h"

#include <QString>
#include <QStringList>

#include <chrono>

// Runs the bundle's disk utility with an argument list (never a shell), waits for it within a
// time limit and reads its output from the pipe; at the limit it is ended with the tools it
// started. Blocking: call it from a worker.
class DiskUtilRunner {
public:
    struct Result : platform::ProgramRunner::Result {
        // What went wrong, in one line: the utility's last complaint, else how it ended.
        QString failure() const;
    };

    // Listing and describing answer within seconds; mounting may wait on the udisks daemon.
    static constexpr std::chrono::milliseconds queryLimit{30'000};
    static constexpr std::chrono::milliseconds actionLimit{120'000};
    // Erasing, renaming and repairing may wait for the administrator's password first.
    static constexpr std::chrono::milliseconds eraseLimit{15 * 60'000};
    static constexpr std::chrono::milliseconds checkLimit{4 * 3600'000};

    // The utility of the bundle ("diskutil" in its tools folder).
    static QString program();
    static Result run(const QStringList &arguments, std::chrono::milliseconds limit = actionLimit);
};

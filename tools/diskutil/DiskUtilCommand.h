#pragma once

#include "Console.h"
#include "Host.h"

#include <QString>
#include <QStringList>

namespace diskutil {

// The command line: checks the arguments, resolves and guards the device, takes the
// administrator right where a verb needs it, and runs the verb.
class DiskUtilCommand {
public:
    DiskUtilCommand(Host host, const Console &console) : host_(std::move(host)), console_(console) {}

    // The arguments after the program name; returns the exit status.
    int run(const QStringList &arguments);

    static QString usage();

private:
    int badUsage(const QString &message) const;
    int elevated(const QStringList &arguments) const;

    Host host_;
    const Console &console_;
};

} // namespace diskutil

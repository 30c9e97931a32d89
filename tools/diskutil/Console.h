#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

namespace diskutil {

// The tool's two outputs: results on standard output, errors on standard error, each line
// handed on at once so that a reader sees it while the tool still works.
struct Console {
    std::ostream &out;
    std::ostream &err;

    void say(const QString &line) const { write(out, line.toUtf8()); }
    // Complaints name Pumicor's tool, so a notice that passes one on says whose it is.
    void complain(const QString &line) const { write(err, QByteArrayLiteral("Pumicor disk tool: ") + line.toUtf8()); }
    static void write(std::ostream &stream, const QByteArray &line)
    {
        stream.write(line.constData(), line.size());
        stream << '\n' << std::flush;
    }
};

// Exit statuses, documented in the usage text.
enum Exit { Done = 0, Failed = 1, BadUsage = 2, NoDevice = 3, Refused = 4, NeedsUnmount = 5 };

} // namespace diskutil

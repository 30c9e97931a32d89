/*
 * Shared helpers for the shredder tests: a polling wait that keeps the event loop turning, a fake
 * erase tool, a pause hook for the real tool, and small file checks. FakeEraseTool writes a shell
 * script into its own temporary tools folder and points the services' bundle there until it is
 * destroyed; the script is steered through process-wide environment variables. EraseToolPause
 * exports a folder holding two FIFOs: the tool writes a line to "paused" and waits for a byte on
 * "resume". Because both classes use process environment, a destructor clears what any other live
 * instance set, so one of each at a time is the rule.
 */
#include "ShredHarness.h"

#include "platform/Bundle.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// done is checked before the deadline, so a condition that already holds returns true even with ms
// 0. Each round handles events for up to 20 ms, then sleeps 1 ms.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

FakeEraseTool::FakeEraseTool()
{
    QDir().mkpath(dir_.path() + "/tools");
    QFile script(dir_.path() + "/tools/srm");
    script.open(QIODevice::WriteOnly);
    // The script logs "$*" and finds its last argument by looping to the end. If that argument is
    // "-", it reads the path from standard input with NULs stripped. When a sleep is set, it
    // sleeps in the background and waits, so a TERM is handled at once: it exits 143, or removes
    // the file and exits 0 when told to finish.
    script.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$*\" >> \"$FAKE_SRM_LOG\"\n"
                 "for last; do :; done\n"
                 "if [ \"$last\" = - ]; then last=$(tr -d '\\000'); printf '%s\\n' \"$last\" >> \"$FAKE_SRM_LOG\"; fi\n"
                 "if [ -n \"$FAKE_SRM_SLEEP\" ]; then\n"
                 "  trap '[ \"$FAKE_SRM_STOP_FINISHES\" = 1 ] && rm -f -- \"$last\" && exit 0; exit 143' TERM\n"
                 "  sleep \"$FAKE_SRM_SLEEP\" & wait $!\n"
                 "fi\n"
                 "[ \"$FAKE_SRM_REMOVE\" = 1 ] && rm -f -- \"$last\"\n"
                 "exit \"$FAKE_SRM_EXIT\"\n");
    script.close();
    // The file must be executable by its owner, or starting the tool fails.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FAKE_SRM_LOG", QFile::encodeName(dir_.path() + "/log"));
    // Clearing the sleep and finish flags and resetting removal and the exit status keeps values
    // from an earlier instance from carrying over into this one.
    qunsetenv("FAKE_SRM_SLEEP");
    qunsetenv("FAKE_SRM_STOP_FINISHES");
    removes(true);
    exitsWith(0);
    // The replacement keeps the real resources folder and changes only where tools are found; the
    // saved bundle is put back in the destructor.
    previous_ = platform::services().bundle;
    platform::services().bundle =
        std::make_shared<FixedBundle>(platform::Bundle::resourcesDir(), dir_.path() + "/tools");
}

FakeEraseTool::~FakeEraseTool()
{
    platform::services().bundle = previous_;
    for (const char *name :
         {"FAKE_SRM_LOG", "FAKE_SRM_SLEEP", "FAKE_SRM_REMOVE", "FAKE_SRM_EXIT", "FAKE_SRM_STOP_FINISHES"})
        qunsetenv(name);
}

// No log yet means no run yet, so the list is empty. A run given "-" adds two lines: its
// arguments, then the path it read.
QStringList FakeEraseTool::runs() const
{
    QFile log(dir_.path() + "/log");
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The FIFOs live in this object's temporary folder, whose path is exported to every tool started
// from now on.
EraseToolPause::EraseToolPause()
{
    const std::string folder = QFile::encodeName(dir_.path()).toStdString();
    // Held open for both ends, so that neither the tool's open nor ours ever blocks.
    for (const char *name : {"/paused", "/resume"})
        mkfifo((folder + name).c_str(), 0600);
    // paused_ is non-blocking, so reached() can poll it from the event loop; resume_ stays
    // blocking because it is only written.
    paused_ = open((folder + "/paused").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    resume_ = open((folder + "/resume").c_str(), O_RDWR | O_CLOEXEC);
    qputenv("PUMICOR_SRM_PAUSE", QByteArray::fromStdString(folder));
}

EraseToolPause::~EraseToolPause()
{
    qunsetenv("PUMICOR_SRM_PAUSE");
    // A tool still waiting reads the end of the FIFO and goes on.
    close(paused_);
    close(resume_);
}

// Drains every byte that is ready into heard_ and hands out at most one line per call; later lines
// wait for later calls. The pid is whatever follows the first space, so for a line such as "x
// 4242" it is 4242.
std::optional<pid_t> EraseToolPause::reached()
{
    char buffer[256];
    for (ssize_t got; (got = read(paused_, buffer, sizeof buffer)) > 0;)
        heard_.append(buffer, size_t(got));
    const size_t end = heard_.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    const std::string line = heard_.substr(0, end);
    heard_.erase(0, end + 1);
    return pid_t(std::stol(line.substr(line.find(' ') + 1)));
}

void EraseToolPause::resume()
{
    // One byte releases one waiting tool.
    EXPECT_EQ(write(resume_, "g", 1), 1);
}

// lstat does not follow links, so a dangling link still counts as existing.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// An unreadable or missing file reads as an empty string.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

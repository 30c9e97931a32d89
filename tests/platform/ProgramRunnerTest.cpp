/*
 * Runs real programs through ProgramRunner and checks its Result: exit code, captured or streamed
 * output, start errors, time limits, quiet limits and stops. The helpers read /proc/<pid>/stat to
 * tell when a grandchild started by the shell has ended. That lets the group tests show that
 * ending the program also ends the sleeping process it started.
 */
#include "platform/ProgramRunner.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/types.h>

using platform::ProgramRunner;
using namespace std::chrono_literals;

namespace {

// Gone, or a zombie waiting for a parent that is not us.
bool isGone(pid_t pid)
{
    // A stat file that cannot be read means the pid no longer exists.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The command name in parentheses may itself hold spaces or ')', so the state letter is found
    // two characters past the last ')'; for "12 (sh) Z 1" that is 'Z'.
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

// A killed process takes a moment to die; waits up to two seconds.
bool endsSoon(pid_t pid)
{
    QElapsedTimer waited;
    waited.start();
    while (!isGone(pid)) {
        if (waited.elapsed() > 2000) {
            ::kill(pid, SIGKILL); // leave nothing behind
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

} // namespace

TEST(ProgramRunner, ReportsOutputExitStatusTimeLimitAndStop)
{
    struct Case {
        const char *name;
        QString program;
        QStringList arguments;
        std::function<void(ProgramRunner::Options &)> set;
        bool started, timedOut, stopped;
        int exitCode;
        QByteArray out, err;
        int startError = 0;
    };
    // The trailing "--" becomes $0 of the script, so the script gets no positional arguments of
    // its own.
    const auto sh = [](const char *script) { return QStringList{"-c", script, "--"}; };
    const Case cases[] = {
        {"exit status and both outputs",
         "/bin/sh",
         sh("echo out; echo err >&2; exit 4"),
         {},
         true,
         false,
         false,
         4,
         "out\n",
         "err\n"},
        {"standard error merged", "/bin/sh", sh("echo out; echo err >&2"),
         [](auto &o) { o.errors = ProgramRunner::Errors::Merged; }, true, false, false, 0, "out\nerr\n", ""},
        {"input is empty, never waited on", "/bin/cat", {}, {}, true, false, false, 0, "", ""},
        {"input given, then closed",
         "/bin/cat",
         {},
         [](auto &o) { o.input = QByteArray("a \xff\0b\n", 6); },
         true,
         false,
         false,
         0,
         QByteArray("a \xff\0b\n", 6),
         ""},
        {"input given to a program that never reads it", "/bin/sh", sh("exit 3"),
         [](auto &o) { o.input = QByteArray(1 << 20, 'x'); }, true, false, false, 3, "", ""},
        {"an argument is never a command",
         "/bin/echo",
         {"$(id)", ";", "ls"},
         {},
         true,
         false,
         false,
         0,
         "$(id) ; ls\n",
         ""},
        {"environment replaced", "/bin/sh", sh("echo \"$ONLY\"; echo \"$HOME\""),
         [](auto &o) {
             QProcessEnvironment env;
             env.insert("ONLY", "this");
             o.environment = env;
         },
         true, false, false, 0, "this\n\n", ""},
        {"missing program", "/nonexistent/tool", {}, {}, false, false, false, -1, "", "", ENOENT},
        {"not a program", "/dev/null", {}, {}, false, false, false, -1, "", "", EACCES},
        {"killed at its time limit", "/bin/sh", sh("echo begun; exec sleep 30"), [](auto &o) { o.limit = 200ms; }, true,
         true, false, -1, "begun\n", ""},
        {"a crash is no exit status", "/bin/sh", sh("kill -KILL $$"), {}, true, false, false, -1, "", ""},
    };
    // Each case starts from default options, and `set`, when given, changes only what that case is
    // about.
    for (const Case &c : cases) {
        ProgramRunner::Options options;
        if (c.set)
            c.set(options);
        QElapsedTimer took;
        took.start();
        const ProgramRunner::Result r = ProgramRunner::run(c.program, c.arguments, options);
        EXPECT_EQ(r.started, c.started) << c.name;
        EXPECT_EQ(r.timedOut, c.timedOut) << c.name;
        EXPECT_EQ(r.stopped, c.stopped) << c.name;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        // ok() must hold exactly when the program started, was not timed out and exited 0; a crash
        // leaves exit code -1 and so is never ok.
        EXPECT_EQ(r.ok(), c.started && !c.timedOut && c.exitCode == 0) << c.name;
        // A start error carries the program's path only when starting failed; otherwise it is code
        // 0 with an empty path.
        const std::string path = c.startError ? c.program.toStdString() : std::string();
        EXPECT_EQ(r.startError, (platform::PathError{c.startError, path})) << c.name;
        // The five-second bound shows that neither the 200 ms limit nor the unread megabyte of
        // input leaves run waiting on the program.
        EXPECT_LT(took.elapsed(), 5000) << c.name;
    }
}

TEST(ProgramRunner, StreamsOutputAndStopsTheWholeGroupEvenWhenItIgnoresTheAsk)
{
    std::atomic<bool> stop{false};
    QByteArray seen;
    ProgramRunner::Options options;
    options.ownGroup = true;
    options.stop = &stop;
    options.stopGrace = 200ms;
    // Output reaches this callback as it arrives, tagged O: or E:; the first line is the sleeper's
    // pid from $!, and "ready" raises the stop flag.
    options.output = [&](const QByteArray &data, bool error) {
        seen += (error ? "E:" : "O:") + data;
        if (seen.contains("ready"))
            stop = true;
    };
    // The shell and its sleeping child both ignore SIGTERM; only the kill after the grace ends them.
    const ProgramRunner::Result r =
        ProgramRunner::run("/bin/sh", {"-c", "trap '' TERM; sleep 30 & echo $!; echo ready; wait", "--"}, options);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.out.isEmpty()) << "streamed, not kept";
    ASSERT_TRUE(seen.startsWith("O:"));
    // Takes the digits between the "O:" tag and the first newline, which is the sleeper's pid
    // echoed before "ready".
    const pid_t sleeper = seen.mid(2, seen.indexOf('\n') - 2).toInt();
    ASSERT_GT(sleeper, 1);
    EXPECT_TRUE(endsSoon(sleeper)) << "the program's own child is ended with it";
}

TEST(ProgramRunner, TimeOutEndsTheGroup)
{
    ProgramRunner::Options options;
    options.ownGroup = true;
    options.limit = 300ms;
    // With no output callback the output is kept in r.out, so the sleeper's pid is read from there
    // once the limit has ended the run.
    const ProgramRunner::Result r = ProgramRunner::run("/bin/sh", {"-c", "sleep 30 & echo $!; wait", "--"}, options);
    EXPECT_TRUE(r.timedOut);
    const pid_t sleeper = r.out.trimmed().toInt();
    ASSERT_GT(sleeper, 1);
    EXPECT_TRUE(endsSoon(sleeper));
}

TEST(ProgramRunner, AQuietLimitEndsOnlyAProgramThatStopsReporting)
{
    const struct {
        const char *name;
        const char *script;
        bool timedOut;
    } cases[] = {
        // Runs three times the quiet limit, reporting all along.
        {"reporting", "i=0; while [ $i -lt 12 ]; do echo step; sleep 0.1; i=$((i+1)); done", false},
        {"falls silent", "echo step; exec sleep 30", true},
    };
    for (const auto &c : cases) {
        ProgramRunner::Options options;
        options.output = [](const QByteArray &, bool) {};
        // The reporting case prints every 0.1 s, so no silence ever reaches 400 ms; the silent
        // case prints once and then sleeps, so it is ended.
        options.quietLimit = 400ms;
        QElapsedTimer took;
        took.start();
        const ProgramRunner::Result r = ProgramRunner::run("/bin/sh", {"-c", c.script, "--"}, options);
        EXPECT_EQ(r.timedOut, c.timedOut) << c.name;
        EXPECT_EQ(r.ok(), !c.timedOut) << c.name;
        EXPECT_LT(took.elapsed(), 5000) << c.name;
    }
}

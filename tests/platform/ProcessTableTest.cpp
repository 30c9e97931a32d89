/*
 * Checks ProcessTable against a fake /proc tree. FakeProc writes per-pid files under a temporary
 * root, and ProcessTable is pointed at that root. ProcessFacts then reads one pid's owner, start
 * time, arguments, cgroup unit, environment, sandbox application and files. The second test pairs
 * that fake tree with one real sleep child. The start time the fixture records for the child's pid
 * decides whether send signals it, reports it reused or gone, or refuses it.
 */
#include "platform/ProcessTable.h"

#include "support/FakeProc.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::ProcessTable;

TEST(ProcessFacts, ReadsWhatProcSaysOfAProcess)
{
    FakeProc proc;
    const std::string program = proc.program("usr/bin/tool");
    proc.process(700, 1, "tool", {program, "-v", "notes.txt"}, 70);
    proc.runs(700, program, proc.tree.path("home"));
    proc.tree.file("home/notes.txt", "x");
    // Three cgroup lines with the unified (0::) one last, so the expected unit shows that line
    // wins over the earlier ones whatever their place in the file.
    proc.tree.file("proc/700/cgroup", "12:pids:/user.slice\n1:name=systemd:/user.slice/app.slice/legacy.scope\n"
                                      "0::/user.slice/user-1000.slice/app.slice/app-gnome-tool-700.scope\n");
    // APPIMAGE is set twice, and the value expected later is the first of the two.
    proc.environment(700, {"HOME=/home/u", "APPIMAGE=/opt/Tool.AppImage", "APPIMAGE=/second"});
    const ProcessTable table(proc.procRoot());

    EXPECT_EQ(table.pids(), std::vector<int>{700});
    const platform::ProcessFacts facts = table.facts(700);
    EXPECT_EQ(facts.owner(), ::getuid());
    EXPECT_EQ(facts.stat().startTime, 70u);
    EXPECT_EQ(facts.arguments(), (std::vector<std::string>{program, "-v", "notes.txt"}));
    EXPECT_EQ(facts.systemdUnit(), "app-gnome-tool-700.scope") << "the unified hierarchy before the legacy one";
    EXPECT_EQ(facts.environment("APPIMAGE"), "/opt/Tool.AppImage");
    EXPECT_EQ(facts.environment("APPDIR"), std::nullopt);
    EXPECT_EQ(facts.flatpakApplication(), "");
    EXPECT_EQ(facts.executablePath(), std::filesystem::canonical(program).string());
    EXPECT_EQ(facts.fileNamed("notes.txt"), facts.fileNamed(proc.tree.path("home/notes.txt")))
        << "relative in its working folder, absolute in its root";
    EXPECT_NE(facts.executable(), std::nullopt);
    EXPECT_EQ(facts.executable(), facts.fileNamed(program));

    // A sandbox's root of its own: this one is a folder of the fixture.
    proc.process(710, 1, "tool", {"/app/bin/tool"}, 71);
    proc.tree.file("proc/710/root/.flatpak-info", "[Instance]\nname=not.this\n[Application]\nname=org.example.Tool\n");
    EXPECT_EQ(table.facts(710).flatpakApplication(), "org.example.Tool");
    // Pid 701 was never written to the fixture, so its facts are not ok and carry no owner.
    EXPECT_FALSE(table.facts(701).ok());
    EXPECT_EQ(table.facts(701).owner(), std::nullopt);

    // A unified line naming only the root gives an empty unit; otherwise the last path component
    // is the unit.
    EXPECT_EQ(platform::ProcessFacts::leafUnit("0::/\n"), "");
    EXPECT_EQ(platform::ProcessFacts::leafUnit("0::/user.slice/a.scope\n"), "a.scope");
}

// The one real process a test ends: a `sleep` child it started. /proc stays a fixture that
// names the child's pid with the start time the test chooses.
TEST(ProcessTable, SignalsTheProcessSeenAndRefusesAReusedPid)
{
    FakeProc proc;
    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    const int pid = int(child.processId());
    const int self = int(::getpid());
    const ProcessTable table(proc.procRoot());
    // The process as it was seen: this pid with start time 1000. Only a /proc entry with that same
    // start time counts as the same process.
    const platform::ProcessId seen{pid, 1000};

    EXPECT_EQ(table.send(seen, SIGKILL, self), ProcessTable::Quit::Gone) << "not in /proc";
    proc.process(pid, self, "sleep", {"sleep", "30"}, 2000);
    // Same pid, but the fixture now gives start time 2000, so it is taken for a different process
    // and left alone.
    EXPECT_EQ(table.send(seen, SIGKILL, self), ProcessTable::Quit::Reused);
    EXPECT_FALSE(child.waitForFinished(50)) << "a reused pid is never signalled";

    proc.process(pid, self, "sleep", {"sleep", "30"}, 1000);
    EXPECT_EQ(table.send(seen, SIGKILL, self), ProcessTable::Quit::Sent);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Refused for the caller's own pid and for pid 1, whatever start time is given.
    EXPECT_EQ(table.send({self, 1}, SIGKILL, self), ProcessTable::Quit::Refused);
    EXPECT_EQ(table.send({1, 1}, SIGKILL, self), ProcessTable::Quit::Refused);
}

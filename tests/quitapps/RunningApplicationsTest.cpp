/*
 * Checks RunningApplications against a FakeProc tree of desktop entries and processes. list()
 * matches the given uid's processes to entries and returns one main process per entry in start
 * order. It leaves out the session, Pumicor itself (the pid passed as its own) and the terminal it
 * runs in, and it picks up processes and entries that appear later. execProgram and forceQuit are
 * tested on their own, the latter on a real sleep child.
 */
#include "platform/RunningApplications.h"
#include "support/FakeProc.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::RunningApplication;
using platform::RunningApplications;

// Pumicor (pid 500) runs in a shell (400) in a terminal (300) under the session (100).
class Lister : public ::testing::Test {
protected:
    Lister()
    {
        // Entries take an id, a name, an Exec line and optional extra keys; processes take pid,
        // parent, the 15-character-cut command name, argv, start time and an optional state such
        // as Z.
        proc.entry("org.example.Terminal", "Terminal", "example-terminal");
        proc.entry("firefox", "Firefox", "env MOZ_X=1 /usr/lib/firefox/firefox %u");
        proc.entry("calc", "Calculator", "\"/usr/bin/gnome-calculator\"");
        proc.entry("shell", "Shell", "gnome-shell");
        proc.entry("hidden", "Hidden", "hidden-helper", "NoDisplay=true\n");
        proc.entry("script", "Script", "sh -c 'echo hi'");
        proc.entry("pumicor", "Pumicor", "pumicor");
        proc.entry("editor", "Editor", "editor %F", "TryExec=editor-bin\n");

        proc.process(100, 1, "gnome-session-b", {"/usr/libexec/gnome-session-binary"}, 10);
        proc.process(110, 100, "gnome-shell", {"/usr/bin/gnome-shell"}, 11);
        proc.process(300, 100, "example-termina", {"example-terminal"}, 20);
        proc.process(400, 300, "bash", {"bash"}, 21);
        proc.process(500, 400, "pumicor", {"./pumicor"}, 22);
        proc.process(600, 100, "firefox", {"/usr/lib/firefox/firefox"}, 40);
        proc.process(601, 600, "Web Content", {"/usr/lib/firefox/firefox", "-contentproc"}, 41);
        proc.process(610, 100, "gnome-calculato", {"gnome-calculator (renamed)"}, 30);
        proc.process(620, 100, "hidden-helper", {"hidden-helper"}, 31);
        proc.process(630, 100, "sh", {"sh", "-c", "echo hi"}, 32);
        proc.process(640, 100, "editor-bin", {"editor-bin"}, 33, 'Z');
        proc.process(2, 0, "kthreadd", {}, 1);
    }

    RunningApplications lister(uid_t uid = ::getuid())
    {
        // Options: the fake /proc, one applications folder, the user id to list and 500 as
        // Pumicor's own pid.
        return RunningApplications({proc.procRoot(), {proc.applicationsDir()}, uid, 500});
    }

    static std::vector<std::pair<int, QString>> names(const std::vector<RunningApplication> &apps)
    {
        std::vector<std::pair<int, QString>> out;
        for (const auto &app : apps)
            out.emplace_back(app.pid, app.name);
        return out;
    }

    FakeProc proc;
};

} // namespace

TEST_F(Lister, OneMainProcessPerEntryWithoutTheSessionOrPumicorAndItsTerminal)
{
    const auto found = lister().list();
    // The calculator (start 30) precedes Firefox (start 40). Its argv does not name the program,
    // so it is matched by the cut command name. Firefox's child 601, the session, the terminal,
    // Hidden, Script and the zombie editor do not appear.
    const std::vector<std::pair<int, QString>> expected = {{610, "Calculator"}, {600, "Firefox"}};
    EXPECT_EQ(names(found), expected) << "in start order; the calculator found by its cut short name";
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].startTime, 40u);
    EXPECT_EQ(found[1].icon, "firefox");
    EXPECT_EQ(found[1].desktopFile, proc.applicationsDir() + "/firefox.desktop");

    // Listing for another uid finds nothing.
    EXPECT_TRUE(lister(::getuid() + 1).list().empty()) << "only the user's own processes";
}

TEST_F(Lister, FollowsStartsEndsAndNewEntries)
{
    auto apps = lister();
    ASSERT_EQ(apps.list().size(), 2u);

    // The same lister is reused: a live editor-bin now matches Editor through TryExec, and
    // removing Firefox's processes drops it.
    proc.process(700, 100, "editor-bin", {"/opt/editor/editor-bin", "a.txt"}, 50);
    proc.remove(600);
    proc.remove(601);
    EXPECT_EQ(names(apps.list()), (std::vector<std::pair<int, QString>>{{610, "Calculator"}, {700, "Editor"}}));

    proc.process(710, 100, "newapp", {"newapp"}, 60);
    // newapp has no entry yet, so it is not counted. The entry is added afterwards, and the
    // folder's time is pushed forward so the lister sees the change and reads the entries again.
    EXPECT_EQ(apps.list().size(), 2u);
    proc.entry("newapp", "New App", "newapp");
    // File times move in coarse steps; the folder must look changed however fast the test ran.
    std::filesystem::last_write_time(proc.applicationsDir(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(apps.list().back().name, "New App") << "an entry installed while Pumicor runs";
}

TEST(ExecProgram, FirstWordPastEnv)
{
    const std::pair<const char *, const char *> cases[] = {
        {"firefox %u", "firefox"},
        {"env A=1 B=2 /usr/bin/app --x", "/usr/bin/app"},
        {"\"/opt/My App/app\" %F", "/opt/My App/app"},
        {"", ""},
    };
    // Skips env and its NAME=value words and unquotes a quoted path, keeping its spaces; an empty
    // Exec gives an empty program.
    for (const auto &[exec, program] : cases)
        EXPECT_EQ(RunningApplications::execProgram(exec), program) << exec;
}

// The one real process a test ends: a `sleep` child it started. /proc stays a fixture that
// names the child's pid with the start time the test chooses.
TEST(ForceQuit, KillsTheListedProcessAndRefusesAReusedPid)
{
    FakeProc proc;
    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    const int pid = int(child.processId());
    // Pumicor's own pid is the test process, so forceQuit must refuse to end the test itself.
    RunningApplications apps({proc.procRoot(), {}, ::getuid(), int(::getpid())});
    const RunningApplication listed{pid, 1000, "Sleep", {}, {}};

    // The listed start time is 1000. With the pid absent from /proc the call gives Gone; with
    // start time 2000 it is treated as a reused pid and nothing is sent.
    EXPECT_EQ(apps.forceQuit(listed), RunningApplications::Quit::Gone) << "not in /proc";
    proc.process(pid, int(::getpid()), "sleep", {"sleep", "30"}, 2000);
    EXPECT_EQ(apps.forceQuit(listed), RunningApplications::Quit::Reused);
    EXPECT_FALSE(child.waitForFinished(50)) << "a reused pid is never signalled";

    proc.process(pid, int(::getpid()), "sleep", {"sleep", "30"}, 1000);
    // Only when /proc shows the listed start time is the signal sent; the child then ends by a
    // signal, which QProcess reports as CrashExit.
    EXPECT_EQ(apps.forceQuit(listed), RunningApplications::Quit::Sent);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(apps.forceQuit({int(::getpid()), 1, "Pumicor", {}, {}}), RunningApplications::Quit::Refused);
    EXPECT_EQ(apps.forceQuit({1, 1, "init", {}, {}}), RunningApplications::Quit::Refused);
}

/*
 * Checks RunningApplications over a fake /proc and applications folder. FakeProc makes programs,
 * menu entries and processes (pid, parent, short name, command line, start time and optional
 * state), and runs() ties a process to a program file. The lister is built from proc.roots(uid,
 * 500), with 500 as the calling process. The tests check which processes list as applications,
 * that list() follows later changes, and that forceQuit signals only instances whose pid and start
 * time still match.
 */
#include "shared/RunningApplications.h"
#include "support/FakeProc.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Pumicor (pid 500) runs in a shell (400) in a terminal (300) under the session (100).
class Lister : public ::testing::Test {
protected:
    Lister()
    {
        // program() creates a program file and returns its path.
        const std::string terminal = proc.program("example-terminal");
        const std::string firefox = proc.program("usr/lib/firefox/firefox");
        const std::string calculator = proc.program("gnome-calculator");
        const std::string shell = proc.program("gnome-shell");
        const std::string sh = proc.program("sh");
        proc.program("hidden-helper");
        proc.program("editor");
        // Entries vary on purpose: an env prefix with a field code, a quoted path, a bare name, a
        // shell command, a hidden entry and ones with no matching process.
        proc.entry("org.example.Terminal", "Terminal", "example-terminal");
        proc.entry("firefox", "Firefox", "env MOZ_X=1 " + firefox + " %u");
        proc.entry("calc", "Calculator", "\"" + calculator + "\"");
        proc.entry("shell", "Shell", "gnome-shell");
        proc.entry("hidden", "Hidden", "hidden-helper", "NoDisplay=true\n");
        proc.entry("script", "Script", "sh -c 'echo hi'");
        proc.entry("pumicor", "Pumicor", "pumicor");
        proc.entry("editor", "Editor", "editor %F");

        // Arguments run pid, parent, short name, command line and start time; the short names are
        // cut short like those in /proc.
        proc.process(100, 1, "gnome-session-b", {"/usr/libexec/gnome-session-binary"}, 10);
        proc.process(110, 100, "gnome-shell", {"/usr/bin/gnome-shell"}, 11);
        proc.runs(110, shell);
        proc.process(300, 100, "example-termina", {"example-terminal"}, 20);
        proc.runs(300, terminal);
        proc.process(400, 300, "bash", {"bash"}, 21);
        proc.process(500, 400, "pumicor", {"./pumicor"}, 22);
        proc.process(600, 100, "firefox", {firefox}, 40);
        proc.runs(600, firefox);
        proc.process(601, 600, "Web Content", {firefox, "-contentproc"}, 41);
        proc.runs(601, firefox);
        // Both the short name and the command line differ from the entry, so only its program file
        // can match it.
        proc.process(610, 100, "gnome-calculato", {"gnome-calculator (renamed)"}, 30);
        proc.runs(610, calculator);
        proc.process(620, 100, "hidden-helper", {"hidden-helper"}, 31);
        proc.process(630, 100, "sh", {"sh", "-c", "echo hi"}, 32);
        proc.runs(630, sh);
        // State Z marks this editor as a zombie; the test expects it not to be listed.
        proc.process(640, 100, "editor", {"editor"}, 33, 'Z');
        // A kernel thread with no command line.
        proc.process(2, 0, "kthreadd", {}, 1);
    }

    // 500 is passed as the caller's own pid, so the tree above it can be left out.
    RunningApplications lister(uid_t uid = ::getuid()) { return RunningApplications(proc.roots(uid, 500)); }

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
    // Of all the processes, only 610 and 600 list: the session and everything above 500, the child
    // 601 of the same program, the hidden and shell-script entries, the zombie editor and the
    // kernel thread are all absent.
    const std::vector<std::pair<int, QString>> expected = {{610, "Calculator"}, {600, "Firefox"}};
    EXPECT_EQ(names(found), expected) << "in start order; the calculator found by its program, whatever its name";
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].startTime, 40u);
    EXPECT_EQ(found[1].icon, "firefox");
    EXPECT_EQ(found[1].desktopFile, proc.applicationsDir() + "/firefox.desktop");

    // Under another uid nothing lists.
    EXPECT_TRUE(lister(::getuid() + 1).list().empty()) << "only the user's own processes";
}

TEST_F(Lister, FollowsStartsEndsAndNewEntries)
{
    // One lister is kept so each list() call shows how it follows changes.
    auto apps = lister();
    ASSERT_EQ(apps.list().size(), 2u);

    proc.process(700, 100, "editor", {"editor", "a.txt"}, 50);
    proc.runs(700, proc.tree.path("bin/editor"));
    proc.remove(600);
    proc.remove(601);
    // The new editor, 700, appears and the removed pair is gone.
    EXPECT_EQ(names(apps.list()), (std::vector<std::pair<int, QString>>{{610, "Calculator"}, {700, "Editor"}}));

    proc.process(710, 100, "newapp", {"newapp"}, 60);
    proc.runs(710, proc.program("newapp"));
    // A process with no entry yet still lists nothing new.
    EXPECT_EQ(apps.list().size(), 2u);
    proc.entry("newapp", "New App", "newapp");
    // File times move in coarse steps; the folder must look changed however fast the test ran.
    std::filesystem::last_write_time(proc.applicationsDir(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    // The new entry appears once the folder's time has moved.
    EXPECT_EQ(apps.list().back().name, "New App") << "an entry installed while Pumicor runs";
}

// Three real sleep processes. The fake /proc gives them start times 1000, 1100 and 9999, while the
// listed application claims 1200 for the third, so that instance's start time no longer matches.
TEST(ForceQuit, EndsEveryInstanceEachCheckedOnItsOwn)
{
    FakeProc proc;
    QProcess first, second, reused;
    for (QProcess *child : {&first, &second, &reused}) {
        child->start("sleep", {"30"});
        ASSERT_TRUE(child->waitForStarted());
    }
    const auto pid = [](const QProcess &child) { return int(child.processId()); };
    proc.process(pid(first), 1, "sleep", {"sleep"}, 1000);
    proc.process(pid(second), 1, "sleep", {"sleep"}, 1100);
    proc.process(pid(reused), 1, "sleep", {"sleep"}, 9999);
    RunningApplications apps(proc.roots(::getuid(), int(::getpid())));
    // Main pid and start time, a name, two empty fields, then every instance as a pid and start
    // time pair.
    const RunningApplication listed{pid(first), 1000, "Sleep",
                                    {},         {},   {{pid(first), 1000}, {pid(second), 1100}, {pid(reused), 1200}}};
    EXPECT_EQ(apps.forceQuit(listed), RunningApplications::Quit::Sent);
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(second.waitForFinished(5000));
    // Still running after 50 ms: its start time did not match, so it was not signalled.
    EXPECT_FALSE(reused.waitForFinished(50)) << "a reused pid is never signalled";
    // Ends the leftover child so it does not outlive the test.
    reused.kill();
    reused.waitForFinished(5000);
}

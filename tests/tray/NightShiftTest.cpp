/*
 * Tests the Night Shift toggle end to end. The fixture points the bundle's tools folder at a
 * temporary directory, where `writeTool` puts a shell script named nshift that appends its
 * arguments to a `calls` file and exits with a chosen code. The fake runner hands programs given
 * with a folder to a real ProcessCommandRunner, so the script actually runs. After a successful
 * run, the `effect` hook updates the night-light key in the store. The tests check the toggle's
 * shown state, the preference stored under "openNight", and why the toggle is disabled on desktops
 * where it cannot work. Separate tests cover ProcessCommandRunner and the shipped nshift tool, run
 * against a gsettings script on PATH.
 */
#include "PanelDoubles.h"
#include "platform/Bundle.h"
#include "platform/ConfigDir.h"
#include "platform/PropertyList.h"
#include "tray/QuickToggles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// A bundle whose tools folder holds a fake nshift that logs its arguments and really runs, a
// GNOME settings store where a successful nshift turns the night light on ("50") or off ("0"),
// and the settings list of the build tree with the user's copy in the scope's config folder.
class NightShiftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later step writes into this folder, so the fixture stops here if it could not be
        // made.
        ASSERT_TRUE(tools.isValid());
        platform::Services &s = platform::services();
        // The bundle's tools now come from the temporary folder, so removing the script there
        // makes the tool missing.
        s.bundle = std::make_shared<FixedBundle>(platform::Bundle::resourcesDir(), tools.path());
        s.settings = std::make_shared<platform::LinuxSettingsList>();
        // Only programs named with a folder reach the real runner; a bare `gsettings` still goes
        // to the store.
        scope.commands->tools = std::make_shared<ProcessCommandRunner>();
        scope.commands->addKey(colour, "night-light-enabled", "false");
        // `effect` runs only for commands that succeeded, so an nshift that exits 3 leaves the key
        // false.
        scope.commands->effect = [](FakeCommandRunner &store, const QString &program, const QStringList &arguments) {
            if (program == "nshift")
                store.addKey(colour, "night-light-enabled", arguments.value(0) == "0" ? "false" : "true");
        };
    }

    void writeTool(int exitCode)
    {
        QFile tool(tools.path() + "/nshift");
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The script appends one line of arguments per run, so `calls` lists every run in order.
        tool.write(QString("#!/bin/sh\necho \"$@\" >> '%1/calls'\nexit %2\n").arg(tools.path()).arg(exitCode).toUtf8());
        tool.close();
        // Owner-only permissions with the execute bit, so the runner can start the script
        // directly.
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QStringList calls() const
    {
        QFile file(tools.path() + "/calls");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, leaving one entry per run.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Reads back the preference the toggle saved, from the property list in the config folder.
    static QVariant stored()
    {
        return platform::PropertyList::read(platform::ConfigDir::path() + "/StringMessage.plist")
            .toMap()
            .value("openNight");
    }

    static constexpr const char *colour = "org.gnome.settings-daemon.plugins.color";
    PanelScope scope;
    QTemporaryDir tools;
};

TEST_F(NightShiftTest, ClicksTurnTheNightLightOnAndOffAndShowWhatTheDesktopHas)
{
    writeTool(0);
    QuickToggles toggles(scope.deps());
    EXPECT_FALSE(toggles.read(QuickToggles::NightShift).on);

    QuickToggles::Outcome outcome = toggles.change(QuickToggles::NightShift);
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(outcome.shown.on);
    EXPECT_EQ(stored(), QVariant(true));

    outcome = toggles.change(QuickToggles::NightShift);
    EXPECT_FALSE(outcome.shown.on);
    EXPECT_EQ(stored(), QVariant(false));
    // Strength 50 turns the light on and 0 turns it off, one run each.
    EXPECT_EQ(calls(), QStringList({"50", "0"}));

    // Turned on elsewhere (the desktop's own settings): the toggle shows it, whatever we stored.
    scope.commands->addKey(colour, "night-light-enabled", "true");
    EXPECT_TRUE(toggles.read(QuickToggles::NightShift).on);
    EXPECT_FALSE(toggles.change(QuickToggles::NightShift).shown.on);
    EXPECT_EQ(calls().last(), "0");
}

TEST_F(NightShiftTest, ANightLightThatCannotBeSetIsNotRememberedAsSet)
{
    // Exit code 3 makes the run fail, so `effect` never sets the key and the stored preference
    // stays false after the one attempt.
    writeTool(3);
    QuickToggles toggles(scope.deps());
    const QuickToggles::Outcome outcome = toggles.change(QuickToggles::NightShift);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.shown.on);
    EXPECT_FALSE(toggles.read(QuickToggles::NightShift).on);
    EXPECT_EQ(stored(), QVariant(false));
    EXPECT_EQ(calls(), QStringList({"50"}));
}

TEST_F(NightShiftTest, WhereNshiftCannotWorkTheToggleIsDisabledAndSaysWhy)
{
    writeTool(0);
    struct Case {
        const char *desktop;
        bool tool;
        bool schema;
        const char *toolTip;
    };
    const Case cases[] = {
        {"KDE", true, true, "Night Shift needs the night light of GNOME"},
        {"GNOME", false, true, "Not available: the nshift tool is missing"},
        {"GNOME", true, false, "Not available on this desktop"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toolTip);
        scope.desktop = c.desktop;
        // The second case removes the script. The last line of the loop writes it again, so the
        // next case has it.
        if (!c.tool)
            QFile::remove(tools.path() + "/nshift");
        if (!c.schema)
            scope.commands->answer("gsettings", {"get", colour}, FakeCommandRunner::output("No such schema\n", 1));
        QuickToggles toggles(scope.deps());
        const QuickToggles::State state = toggles.read(QuickToggles::NightShift);
        EXPECT_FALSE(state.enabled);
        EXPECT_EQ(state.toolTip, c.toolTip);
        EXPECT_TRUE(toggles.change(QuickToggles::NightShift).failed);
        writeTool(0);
    }
    // No disabled case may run the tool, not even when `change` is called.
    EXPECT_TRUE(calls().isEmpty());
}

TEST(ProcessCommandRunnerTest, ReportsOutputExitStatusTimeLimitAndMissingPrograms)
{
    ProcessCommandRunner runner;
    // With "-c", the "--" becomes $0. Standard error comes back in `out` after standard output,
    // and exit 4 is not ok.
    CommandRunner::Result r = runner.run("/bin/sh", {"-c", "echo out; echo err >&2; exit 4", "--"}, 5000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "out\nerr\n");
    EXPECT_FALSE(r.ok());

    // A 200 ms limit against a 10 s sleep must report the run as timed out.
    r = runner.run("/bin/sleep", {"10"}, 200);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());

    r = runner.run("/nonexistent/program", {}, 1000);
    EXPECT_FALSE(r.started);
}

} // namespace

namespace {

// Only the cases that leave the desktop alone: bad strengths, and a desktop without a night light.
TEST(NshiftToolTest, RefusesBadStrengthsAndDesktopsWithoutANightLight)
{
    const QString tool = platform::Bundle::toolPath("nshift");
    ASSERT_FALSE(tool.isEmpty());
    struct Case {
        QStringList arguments;
        const char *desktop;
        int exitCode;
    };
    // Bad strengths (none, not a number, above 100, negative, two arguments) exit 1 on GNOME. A
    // desktop that is not GNOME, or an empty one, exits 2 even with a valid strength.
    const Case cases[] = {
        {{}, "GNOME", 1},          {{"abc"}, "GNOME", 1}, {{"101"}, "GNOME", 1}, {{"-1"}, "GNOME", 1},
        {{"50", "0"}, "GNOME", 1}, {{"50"}, "KDE", 2},    {{"0"}, "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " on " + c.desktop);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CURRENT_DESKTOP", c.desktop);
        process.setProcessEnvironment(env);
        process.start(tool, c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
    }
}

// The tool as it ships, against a gsettings of the test's own on PATH whose store is a folder
// of files named "schema key".
TEST(NshiftToolTest, TurningOnKeepsTheUsersScheduleAndTurningOffPutsItBack)
{
    const QString tool = platform::Bundle::toolPath("nshift");
    ASSERT_FALSE(tool.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.path() + "/bin", store = dir.path() + "/store", config = dir.path() + "/config";
    QDir().mkpath(bin);
    QDir().mkpath(store);
    QFile fake(bin + "/gsettings");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // The fake gsettings keeps each key as a file named "schema key" in FAKE_STORE. `get` prints
    // the file and `set` rewrites it. A key with no file, or any other verb, exits 1.
    fake.write("#!/bin/sh\nf=\"$FAKE_STORE/$2 $3\"\n[ -f \"$f\" ] || { echo 'No such key' >&2; exit 1; }\n"
               "case \"$1\" in get) cat \"$f\";; set) printf '%s\\n' \"$4\" > \"$f\";; *) exit 1;; esac\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString schema = "org.gnome.settings-daemon.plugins.color";
    const auto key = [&](const QString &name) { return store + '/' + schema + ' ' + name; };
    const auto value = [&](const QString &name) {
        QFile file(key(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    const std::map<QString, QString> users = {{"night-light-enabled", "true"},
                                              {"night-light-temperature", "uint32 4000"},
                                              {"night-light-schedule-automatic", "true"},
                                              {"night-light-schedule-from", "20.0"},
                                              {"night-light-schedule-to", "6.0"}};
    for (const auto &[name, text] : users) {
        QFile file(key(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8() + '\n');
    }
    const auto run = [&](const QString &strength) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        env.insert("PATH", bin + ':' + env.value("PATH"));
        env.insert("FAKE_STORE", store);
        env.insert("XDG_CONFIG_HOME", config);
        process.setProcessEnvironment(env);
        process.start(tool, {strength});
        EXPECT_TRUE(process.waitForFinished(10000));
        return process.exitCode();
    };

    // Turning on at strength 50 switches off the automatic schedule and writes 4100 to this
    // store's temperature.
    ASSERT_EQ(run("50"), 0);
    EXPECT_EQ(value("night-light-schedule-automatic"), "false");
    EXPECT_EQ(value("night-light-temperature"), "uint32 4100");
    // A second "on" keeps the user's schedule, not ours.
    ASSERT_EQ(run("100"), 0);
    ASSERT_EQ(run("0"), 0);
    EXPECT_EQ(value("night-light-enabled"), "false");
    // Turning off restores every saved value of the user and leaves the light off.
    for (const auto &[name, text] : users) {
        if (name != "night-light-enabled") {
            EXPECT_EQ(value(name), text) << name.toStdString();
        }
    }
    // The saved schedule is removed once it has been put back.
    EXPECT_FALSE(QFile::exists(config + "/pumicor/nshift-schedule"));
}

} // namespace

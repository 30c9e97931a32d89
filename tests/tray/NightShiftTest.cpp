#include "PanelDoubles.h"
#include "tray/QuickToggles.h"
#include "platform/Bundle.h"
#include "platform/ConfigDir.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A bundle whose tools folder holds a fake nshift that logs its arguments, over a real
// process runner, and the settings list of the build tree with the user's copy in the scope's
// config folder.
class NightShiftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tools_.isValid());
        platform::Services &s = platform::services();
        s.bundle = std::make_shared<FixedBundle>(platform::Bundle::resourcesDir(), tools_.path());
        s.settings = std::make_shared<platform::LinuxSettingsList>();
        panelServices().commands = std::make_shared<ProcessCommandRunner>();
    }

    void writeTool(int exitCode)
    {
        QFile tool(tools_.path() + "/nshift");
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(QString("#!/bin/sh\necho \"$@\" >> '%1/calls'\nexit %2\n").arg(tools_.path()).arg(exitCode).toUtf8());
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QStringList calls() const
    {
        QFile file(tools_.path() + "/calls");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static QVariant stored()
    {
        return platform::PropertyList::read(platform::ConfigDir::path() + "/StringMessage.plist").toMap().value("openNight");
    }

    PanelScope scope_;
    QTemporaryDir tools_;
};

TEST_F(NightShiftTest, ClicksTurnTheNightLightOnAndOffAndRememberIt)
{
    writeTool(0);
    QuickToggles toggles(panelServices());
    EXPECT_FALSE(toggles.read(QuickToggles::NightShift).on);

    QuickToggles::Outcome outcome = toggles.change(QuickToggles::NightShift);
    EXPECT_TRUE(outcome.shown.on);
    EXPECT_EQ(stored(), QVariant(true));
    EXPECT_TRUE(toggles.read(QuickToggles::NightShift).on);

    outcome = toggles.change(QuickToggles::NightShift);
    EXPECT_FALSE(outcome.shown.on);
    EXPECT_EQ(stored(), QVariant(false));
    EXPECT_EQ(calls(), QStringList({"50", "0"}));
}

TEST_F(NightShiftTest, ANightLightThatCannotBeSetIsNotRememberedAsSet)
{
    writeTool(3);
    QuickToggles toggles(panelServices());
    const QuickToggles::Outcome outcome = toggles.change(QuickToggles::NightShift);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.shown.on);
    EXPECT_FALSE(toggles.read(QuickToggles::NightShift).on);
    EXPECT_EQ(calls(), QStringList({"50"}));
}

TEST(ProcessCommandRunnerTest, ReportsOutputExitStatusTimeLimitAndMissingPrograms)
{
    ProcessCommandRunner runner;
    CommandRunner::Result r = runner.run("/bin/sh", {"-c", "echo out; echo err >&2; exit 4", "--"}, 5000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "out\nerr\n");
    EXPECT_FALSE(r.ok());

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
    const Case cases[] = {
        {{}, "GNOME", 1}, {{"abc"}, "GNOME", 1}, {{"101"}, "GNOME", 1}, {{"-1"}, "GNOME", 1},
        {{"50", "0"}, "GNOME", 1}, {{"50"}, "KDE", 2}, {{"0"}, "", 2},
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

} // namespace

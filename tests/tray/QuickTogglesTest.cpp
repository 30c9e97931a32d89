/*
 * Tests QuickToggles on its own, without a panel. It covers how each toggle's state is read
 * through a desktop's settings commands, how a click writes the opposite of a fresh reading, and
 * the toggles kept inside the process or reached over the bus, such as Prevent Sleep, Dock and the
 * screen saver. Each case builds a PanelScope for a desktop name and scripts FakeCommandRunner
 * answers by program and argument prefix. It then checks the returned State or Outcome together
 * with the commands that ran.
 */
#include "tray/QuickToggles.h"
#include "PanelDoubles.h"
#include "tray/QuickToggleState.h"

#include <gtest/gtest.h>

namespace {

using T = QuickToggles;
using Result = CommandRunner::Result;

// An empty Result means the program could not be started. For gsettings, reading it gives "Not
// available: gsettings is not installed".
Result notStarted()
{
    return {};
}

// Started, but no answer came in time. This gives "Not available: gsettings did not answer".
Result timedOut()
{
    Result r;
    r.started = true;
    r.timedOut = true;
    return r;
}

// One reading. The answer is given to program for calls that start with prefix. The expected on,
// enabled and tool tip values follow.
struct ReadCase {
    const char *desktop;
    T::Toggle toggle;
    const char *program; // nullptr: no command may run
    QStringList prefix;
    Result answer;
    bool on;
    bool enabled;
    const char *toolTip;
};

TEST(QuickTogglesTest, ReadingShowsTheDesktopsState)
{
    const auto out = [](const char *text, int code = 0) { return FakeCommandRunner::output(text, code); };
    const QStringList scheme{"get", "org.gnome.desktop.interface", "color-scheme"};
    const QStringList xfIcons{"-c", "xfce4-desktop", "-p", "/desktop-icons/style"};
    const QStringList xfHidden{"-c", "thunar", "-p", "/last-show-hidden"};
    const QStringList xfQuiet{"-c", "xfce4-notifyd", "-p", "/do-not-disturb"};
    // Examples: XFCE desktop-icons style 0 reads as on and 2 as off. GNOME "No such key" with exit
    // code 1 disables the toggle. The missing-property error from xfconf-query, also exit code 1,
    // reads as off and still enabled.
    const std::vector<ReadCase> cases = {
        {"GNOME", T::DarkMode, "gsettings", scheme, out("'prefer-dark'\n"), true, true, ""},
        {"GNOME", T::DarkMode, "gsettings", scheme, out("'prefer-light'\n"), false, true, ""},
        {"GNOME", T::DarkMode, "gsettings", scheme, notStarted(), false, false,
         "Not available: gsettings is not installed"},
        {"GNOME", T::DarkMode, "gsettings", scheme, timedOut(), false, false,
         "Not available: gsettings did not answer"},
        {"GNOME", T::DarkMode, "gsettings", scheme, out("No such key “color-scheme”\n", 1), false, false,
         "Not available on this desktop"},
        {"XFCE", T::DesktopIcons, "xfconf-query", xfIcons, out("0\n"), true, true, ""},
        {"XFCE", T::DesktopIcons, "xfconf-query", xfIcons, out("2\n"), false, true, ""},
        // A property nobody set yet is the desktop's default.
        {"XFCE", T::HiddenFiles, "xfconf-query", xfHidden,
         out("Property \"/last-show-hidden\" does not exist on channel \"thunar\".\n", 1), false, true, ""},
        {"XFCE", T::DoNotDisturb, "xfconf-query", xfQuiet, out("true\n"), true, true, ""},
        {"XFCE", T::DarkMode, nullptr, {}, {}, false, false, "Not available on this desktop"},
        {"KDE", T::DesktopIcons, nullptr, {}, {}, false, false, "Not available on this desktop"},
        {"", T::DoNotDisturb, nullptr, {}, {}, false, false, "Not available on this desktop"},
    };
    for (const ReadCase &c : cases) {
        PanelScope scope(c.desktop);
        if (c.program)
            scope.commands->answer(c.program, c.prefix, c.answer);
        // A fresh QuickToggles per case, so nothing is carried over from one reading to the next.
        const T::State state = QuickToggles(scope.deps()).read(c.toggle);
        SCOPED_TRACE(std::string(c.desktop) + " toggle " + std::to_string(c.toggle));
        EXPECT_EQ(state.on, c.on);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.toolTip, QString(c.toolTip));
        // A supported toggle runs exactly one command per reading. An unsupported one runs none.
        EXPECT_EQ(scope.commands->calls().size(), c.program ? 1u : 0u);
    }
}

// read is the prefix of the reading command, now is the value it returns first, and shownOn is the
// state expected after the change.
struct ChangeCase {
    const char *desktop;
    T::Toggle toggle;
    const char *program;
    QStringList read;
    const char *now;
    QString write; // the whole write command
    bool shownOn;
};

TEST(QuickTogglesTest, AClickWritesTheOppositeOfAFreshReading)
{
    // DesktopIcons reads 0 (on), so the click writes 2 and shows off. HiddenFiles reads false, so
    // it writes true and shows on.
    const std::vector<ChangeCase> cases = {
        {"XFCE",
         T::DesktopIcons,
         "xfconf-query",
         {"-c", "xfce4-desktop", "-p"},
         "0",
         "xfconf-query -c xfce4-desktop -p /desktop-icons/style -n -t int -s 2",
         false},
        {"XFCE",
         T::HiddenFiles,
         "xfconf-query",
         {"-c", "thunar", "-p", "/last-show-hidden"},
         "false",
         "xfconf-query -c thunar -p /last-show-hidden -n -t bool -s true",
         true},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.write.toStdString());
        PanelScope scope(c.desktop);
        scope.commands->answer(c.program, c.read, FakeCommandRunner::output(c.now));
        // Splitting the write on spaces and dropping the first word leaves its arguments, which is
        // the form answer() matches against.
        scope.commands->answer(c.program, c.write.split(' ').mid(1), FakeCommandRunner::output(""));
        // The desktop takes the write: the next reading finds the new value.
        scope.commands->effect = [&c](FakeCommandRunner &runner, const QString &, const QStringList &arguments) {
            if (arguments == c.write.split(' ').mid(1))
                runner.answer(c.program, c.read, FakeCommandRunner::output(arguments.last().toUtf8()));
        };
        const T::Outcome outcome = QuickToggles(scope.deps()).change(c.toggle);
        EXPECT_FALSE(outcome.failed);
        EXPECT_EQ(outcome.shown.on, c.shownOn);
        EXPECT_TRUE(scope.commands->lines().contains(c.write));
    }
}

// 'default' reads as off. After the failed set, the Outcome is marked failed and still shows off
// and enabled, as read.
TEST(QuickTogglesTest, AFailedWriteShowsTheStateAsItIs)
{
    PanelScope scope("GNOME");
    scope.commands->answer("gsettings", {"get"}, FakeCommandRunner::output("'default'\n"));
    scope.commands->answer("gsettings", {"set"}, FakeCommandRunner::output("Permission denied", 1));
    const T::Outcome outcome = QuickToggles(scope.deps()).change(T::DarkMode);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.shown.on);
    EXPECT_TRUE(outcome.shown.enabled);
}

// The hold lives outside any one QuickToggles. A second instance reads it as on, and a third one
// turning it off releases it, leaving held() empty.
TEST(QuickTogglesTest, PreventSleepHoldsOneInhibitionUntilTurnedOff)
{
    PanelScope scope;
    QuickToggles toggles(scope.deps());
    EXPECT_FALSE(toggles.read(T::PreventSleep).on);

    EXPECT_TRUE(toggles.change(T::PreventSleep).shown.on);
    EXPECT_EQ(scope.screenSaver->held(), std::vector<quint32>{7});
    EXPECT_TRUE(scope.log->lines().contains("prevent sleep!"));
    // A second set of toggles (the next panel) sees the same hold.
    EXPECT_TRUE(QuickToggles(scope.deps()).read(T::PreventSleep).on);

    EXPECT_FALSE(QuickToggles(scope.deps()).change(T::PreventSleep).shown.on);
    EXPECT_TRUE(scope.screenSaver->held().empty());
}

// A refused inhibition reports failure, leaves the toggle off on later reads, and logs no "prevent
// sleep!" line.
TEST(QuickTogglesTest, AFailedSleepInhibitionLeavesTheToggleOff)
{
    PanelScope scope;
    scope.screenSaver->refuse = true;
    QuickToggles toggles(scope.deps());
    const T::Outcome outcome = toggles.change(T::PreventSleep);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.shown.on);
    EXPECT_FALSE(toggles.read(T::PreventSleep).on);
    EXPECT_FALSE(scope.log->lines().contains("prevent sleep!"));
}

// The bus is tried once in every case. Only when it refuses does loginctl lock-session run. A
// failing run's output, with its trailing newline dropped, follows "The screen saver did not
// start: ", and a run that never started gives "Not supported". The toggle always shows off
// afterwards.
TEST(QuickTogglesTest, ScreenSaverTriesTheBusThenLogindAndSaysWhenNothingStartedIt)
{
    struct Case {
        bool busRefuses;
        CommandRunner::Result lock; // of loginctl lock-session
        bool lockRuns;
        bool failed;
        const char *toolTip;
    };
    const Case cases[] = {
        {false, {}, false, false, ""},
        {true, FakeCommandRunner::output(""), true, false, ""},
        {true, FakeCommandRunner::output("Failed to issue method call: No session\n", 1), true, true,
         "The screen saver did not start: Failed to issue method call: No session"},
        {true, notStarted(), true, true, "The screen saver did not start: Not supported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toolTip);
        PanelScope scope;
        scope.screenSaver->refuse = c.busRefuses;
        scope.commands->answer("loginctl", {"lock-session"}, c.lock);
        const T::Outcome outcome = QuickToggles(scope.deps()).change(T::ScreenSaver);
        EXPECT_EQ(scope.screenSaver->activations(), 1);
        EXPECT_EQ(scope.commands->lines().contains("loginctl lock-session"), c.lockRuns);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_FALSE(outcome.shown.on);
        EXPECT_EQ(outcome.shown.toolTip, QString(c.toolTip));
    }
}

// Dock is a flag kept for the run: a new QuickToggles reads it as on, and no command is run.
TEST(QuickTogglesTest, DockIsRememberedForTheRun)
{
    PanelScope scope;
    QuickToggles toggles(scope.deps());

    EXPECT_FALSE(toggles.read(T::Dock).on);
    EXPECT_TRUE(toggles.change(T::Dock).shown.on);
    EXPECT_TRUE(QuickToggles(scope.deps()).read(T::Dock).on);
    EXPECT_TRUE(scope.commands->calls().empty()); // the desktop's own dock is left alone
}

// At 10.13.6, Night Shift reads as disabled and off.
TEST(QuickTogglesTest, NightShiftBeforeItsVersionIsDisabled)
{
    PanelScope scope;
    scope.systemVersion->numbers = {10, 13, 6};
    const T::State state = QuickToggles(scope.deps()).read(T::NightShift);
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.on);
}

} // namespace

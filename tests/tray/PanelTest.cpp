/*
 * Drives the tray panel through StatusBarView using a fake tray host, a manual clock and the
 * PanelScope doubles, and checks when the panel opens and hides, where it is placed, and how its
 * toggles and popups behave. The PanelTest fixture installs the manual clock in
 * platform::services() before it builds the bar, so the timed checks in these tests fire only when
 * a test calls clock->advance. makeBar hands a new FakeTrayHost to the bar, keeps a raw pointer to
 * it for driving the tray, and wires in the recording delegate. Tests act through host with
 * clicks, pointer moves and menu choices. They read the results back from the bar, its attached
 * window and its status view.
 */
#include "FakeTrayHost.h"
#include "PanelDoubles.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "support/DarkTheme.h"
#include "support/ManualClock.h"
#include "tray/CustomSlider.h"
#include "tray/PopupBackdrop.h"
#include "tray/StatusBarView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>

namespace {

// Counts the delegate calls, so a test can tell whether opening the main window or quitting was
// requested, and how many times.
class RecordingBarDelegate : public StatusBarViewDelegate {
public:
    int shows = 0;
    int quits = 0;
    void openMainWindow() override { ++shows; }
    void quitApplication() override { ++quits; }
};

class PanelTest : public ::testing::Test {
protected:
    // The clock goes into the services first, because every timing expectation below assumes the
    // bar's delays run on this manual clock.
    PanelTest()
    {
        platform::services().clock = clock;
        makeBar(scope.deps());
    }

    // Can be called again to replace the bar. Assigning to bar destroys the previous
    // StatusBarView, ownership of the new fake tray moves into the bar, and host is repointed at
    // that fake.
    void makeBar(TrayDeps deps)
    {
        auto tray = std::make_unique<FakeTrayHost>();
        host = tray.get();
        bar = std::make_unique<StatusBarView>(std::move(tray), std::move(deps));
        bar->setDelegate(&delegate);
        // Setting the icon image and then updating the tray icon is what the first test sees as
        // iconsSet == 1.
        bar->setTabBarIconImage("menuBar");
        bar->updateTrayIcon();
    }

    // Needs both the bar's hidden flag to be clear and the window to be visible, so a panel that
    // is marked open but not shown does not count.
    bool panelShown() const { return !bar->panelHidden() && bar->attachedWindow()->isVisible(); }

    PanelScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingBarDelegate delegate;
    // Not owning. It stays valid only while bar, which owns the fake tray, is alive.
    FakeTrayHost *host = nullptr;
    std::unique_ptr<StatusBarView> bar;
};

// Each tray click toggles the panel. A reopening builds a fresh StatusView, which is why the
// pointer saved from the first opening no longer matches.
TEST_F(PanelTest, TwoQuickClicksOpenThenHideAndEveryOpeningBuildsANewPanel)
{
    EXPECT_EQ(host->iconsSet, 1);
    EXPECT_TRUE(host->shown);
    EXPECT_TRUE(bar->panelHidden());
    host->click();
    ASSERT_TRUE(panelShown());
    const QPointer<StatusView> first = bar->statusView();
    host->click();
    EXPECT_TRUE(bar->panelHidden());
    EXPECT_FALSE(bar->attachedWindow()->isVisible());
    host->click();
    EXPECT_TRUE(panelShown());
    EXPECT_NE(bar->statusView(), first.data());
}

TEST_F(PanelTest, MovingFromTheIconIntoThePanelKeepsItLeavingForASecondHidesIt)
{
    host->pointerAt = host->iconFrame.center();
    host->enter();
    host->click();
    clock->advance(1000); // the check the opening starts finds the pointer on the icon
    ASSERT_TRUE(panelShown());

    // The pointer leaves the icon and enters the panel 400 ms later. While it stays inside, 2000
    // ms pass and the panel does not hide.
    host->pointerAt = {600, 300};
    host->leave();
    clock->advance(400);
    bar->mouseInWindow(true);
    clock->advance(2000);
    EXPECT_TRUE(panelShown());

    // Once the pointer leaves the panel, hiding waits exactly 1000 ms: at 999 ms the panel is
    // still shown, and the last 1 ms hides it.
    bar->mouseInWindow(false);
    clock->advance(999);
    EXPECT_TRUE(panelShown());
    clock->advance(1);
    EXPECT_TRUE(bar->panelHidden());
}

TEST_F(PanelTest, ACheckMeantForAReplacedPanelLeavesTheNewOneAlone)
{
    host->click(); // its check is due at 1000
    bar->mouseInWindow(true);
    clock->advance(500);
    bar->mouseInWindow(false); // and another at 1500
    clock->advance(100);
    host->click();
    host->click(); // a new panel, whose own check is due at 1600
    ASSERT_TRUE(panelShown());
    // Trace: the checks from the first panel were due at 1000 and 1500, and the new panel opened
    // at 600. Advancing 950 reaches 1550, past both old checks, and the panel stays. The next 50
    // ms reach 1600, where the new panel's own check hides it.
    clock->advance(950);
    EXPECT_TRUE(panelShown());
    clock->advance(50);
    EXPECT_TRUE(bar->panelHidden());
}

TEST_F(PanelTest, LosingTheFocusHidesOnlyWithThePointerOutsideAndItsClickDoesNotReopen)
{
    host->click();
    host->pointerAt = host->iconFrame.center();
    // Losing focus while the pointer is on the icon keeps the panel, since that click is the user
    // reaching for it.
    bar->attachedWindow()->focusLost();
    EXPECT_TRUE(panelShown());

    host->pointerAt = {10, 700};
    bar->attachedWindow()->focusLost();
    EXPECT_TRUE(bar->panelHidden());
    // A tray click 100 ms after a focus-loss hide is ignored. One made 1100 ms after the hide
    // opens the panel again.
    clock->advance(100);
    host->click(); // the click that took the focus away
    EXPECT_TRUE(bar->panelHidden());
    clock->advance(1000);
    host->click();
    EXPECT_TRUE(panelShown());
}

TEST_F(PanelTest, OpenMainWindowHidesThePanelAndTheNextClickOpensItAgain)
{
    host->click();
    bar->statusView()->openMainButton()->click();
    EXPECT_EQ(delegate.shows, 1);
    EXPECT_TRUE(bar->panelHidden());
    host->click();
    EXPECT_TRUE(panelShown());

    // The settings button likewise hides the panel and opens the settings once through the
    // workspace.
    bar->statusView()->settingBut()->click();
    EXPECT_EQ(scope.workspace->settingsOpened(), 1);
    EXPECT_TRUE(bar->panelHidden());
}

TEST_F(PanelTest, ASecondBrightnessClickLeavesOnePopupAndLeavingRemovesBoth)
{
    const QString light = scope.sysfs() + "/class/backlight/intel_backlight";
    QDir().mkpath(light);
    {
        QFile max(light + "/max_brightness");
        ASSERT_TRUE(max.open(QIODevice::WriteOnly));
        max.write("100");
        QFile now(light + "/brightness");
        ASSERT_TRUE(now.open(QIODevice::WriteOnly));
        now.write("40");
    }
    host->click();
    StatusView *view = bar->statusView();
    // A second light click leaves exactly one BrightnessPopup and one backdrop. The background
    // sits at x 62, is 32 wide and 130 tall, and its bottom is 13 px above the view's bottom edge.
    view->lightButtonAction();
    view->lightButtonAction();
    EXPECT_EQ(view->findChildren<BrightnessPopup *>().size(), 1);
    EXPECT_EQ(view->findChildren<PopupBackdrop *>().size(), 1);
    EXPECT_FLOAT_EQ(float(view->brightnessPopup()->slider()->doubleValue()), 0.4f);
    EXPECT_EQ(view->lightBgView()->geometry(), QRect(62, StatusView::viewHeight - 13 - 130, 32, 130));

    // Opening the volume popup adds a second backdrop. When the pointer leaves the volume popup,
    // both background pointers are cleared.
    view->volumeButtonAction();
    EXPECT_EQ(view->findChildren<PopupBackdrop *>().size(), 2);
    view->volumePopup()->pointerLeft();
    EXPECT_EQ(view->lightBgView(), nullptr);
    EXPECT_EQ(view->volumeBackground(), nullptr);
    // The backdrops are removed through deferred deletion, so the posted DeferredDelete events are
    // flushed before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view->findChildren<PopupBackdrop *>().isEmpty());
}

// The expected settings tool tip, bubble border width and blur radius for one system version.
struct VersionCase {
    uint32_t major, minor;
    const char *toolTip;
    float border;
    int blur;
};

TEST_F(PanelTest, SettingsToolTipBorderAndBlurFollowTheSystemVersion)
{
    // Reading the table: blur is 0 below 10.10 and 400 from 10.10 on. The border is 1 up to 10.15
    // and 0 from 10.16. Only 13.0 and later get the "System Settings" tool tip.
    const VersionCase cases[] = {
        {10, 9, "", 1, 0},    {10, 10, "", 1, 400}, {10, 15, "", 1, 400},
        {10, 16, "", 0, 400}, {12, 99, "", 0, 400}, {13, 0, "System Settings", 0, 400},
    };
    for (const VersionCase &c : cases) {
        // The trace shows major * 100 + minor, so 10.15 appears as 1015.
        SCOPED_TRACE(c.major * 100 + c.minor);
        scope.systemVersion->numbers = {c.major, c.minor, 0};
        // Each case opens a fresh panel, which reads the version just set, and the last click
        // closes it again before the next case.
        host->click();
        EXPECT_EQ(bar->statusView()->settingBut()->toolTip(), QString(c.toolTip));
        EXPECT_EQ(bar->attachedWindow()->bubble().borderWidth, c.border);
        EXPECT_EQ(bar->attachedWindow()->blurRadius(), c.blur);
        host->click();
    }
}

// anchor is checked on its own against a 1920x1080 screen. With an icon frame, the point is taken
// from the icon. Without one, the pointer position is used as is. A point near the bottom puts the
// panel Above.
TEST(StatusBarViewTest, ThePanelHangsFromTheIconOrThePointerAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(StatusView::viewWidth, StatusView::viewHeight);
    struct Case {
        QRect icon;
        QPoint pointer;
        QPointF point;
        int side;
        // Worked example for the right edge: 1920 - 151 - 1905 = -136, so the panel body moves 136
        // px left. The pointer at x 5 gives +146, moving it right.
        double shift; // the panel pushed in by the screen's edge; its arrow stays on the point
    };
    const Case cases[] = {
        {{1000, 0, 24, 24}, {}, {1009, 24}, ArrowPopupWindow::Below, 0},
        {{}, {700, 30}, {700, 30}, ArrowPopupWindow::Below, 0},                          // no frame from the host
        {{1896, 0, 24, 24}, {}, {1905, 24}, ArrowPopupWindow::Below, 1920 - 151 - 1905}, // the right edge
        {{1000, 1056, 24, 24}, {}, {1009, 1056}, ArrowPopupWindow::Above, 0},            // a tray at the bottom
        {{}, {5, 1070}, {5, 1070}, ArrowPopupWindow::Above, 146},
    };
    for (const Case &c : cases) {
        const StatusBarView::Placement placed = StatusBarView::anchor(c.icon, c.pointer, screen, panel);
        EXPECT_EQ(placed.point, c.point);
        EXPECT_EQ(placed.side, c.side);
        EXPECT_DOUBLE_EQ(placed.shift, c.shift);
    }
}

// Uses the real primary screen. The panel must end inside the screen's right edge, with a negative
// bodyShift. Undoing that shift puts the window centre within 4 px of the icon centre.
TEST_F(PanelTest, PushedInByTheScreensEdgeThePanelStaysOnItAndItsArrowOnTheIcon)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    host->iconFrame = QRect(screen.right() - 24, screen.top(), 24, 24);
    host->click();
    ASSERT_TRUE(panelShown());
    const QRect frame = bar->attachedWindow()->geometry();
    EXPECT_LE(frame.right(), screen.right());
    const int iconX = host->iconFrame.center().x();
    EXPECT_LT(bar->attachedWindow()->bubble().bodyShift, 0);
    EXPECT_NEAR(frame.center().x() - bar->attachedWindow()->bubble().bodyShift, iconX, 4);
}

// With no icon frame, no hide is scheduled until the pointer has entered the panel once. Even 5000
// ms later the panel is still open.
TEST_F(PanelTest, WithoutAnIconFrameThePanelStaysUntilThePointerHasBeenInItOnce)
{
    host->iconFrame = QRect();
    host->pointerAt = {400, 30};
    host->click();
    clock->advance(5000); // the pointer still on its way, or resting on the icon
    ASSERT_TRUE(panelShown());

    // After one enter and leave, the usual 1000 ms delay applies: 999 ms keeps the panel and 1 ms
    // more hides it.
    bar->mouseInWindow(true);
    bar->mouseInWindow(false);
    clock->advance(999);
    EXPECT_TRUE(panelShown());
    clock->advance(1);
    EXPECT_TRUE(bar->panelHidden());

    // The next opening waits again.
    host->click();
    clock->advance(3000);
    EXPECT_TRUE(panelShown());
}

// The tray icon's Open item hides the panel and asks the delegate for the main window. Its Quit
// item asks the delegate to quit.
TEST_F(PanelTest, TheIconsMenuOpensPumicorOrQuits)
{
    host->click();
    host->chooseOpen();
    EXPECT_EQ(delegate.shows, 1);
    EXPECT_TRUE(bar->panelHidden());
    host->chooseQuit();
    EXPECT_EQ(delegate.quits, 1);
}

// Holds every command until the test lets go.
class GatedRunner : public FakeCommandRunner {
public:
    // Each run blocks until release. Waiting on a predicate covers spurious wakeups and a release
    // that happened before the wait. The lock is dropped before the real run, so released commands
    // do not serialize on the mutex.
    Result run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        std::unique_lock lock(mutex_);
        open_.wait(lock, [this] { return isOpen_; });
        lock.unlock();
        return FakeCommandRunner::run(program, arguments, timeoutMs);
    }
    // The gate stays open once released, because nothing sets isOpen_ back to false. notify_all
    // wakes every blocked run at once.
    void release()
    {
        std::lock_guard lock(mutex_);
        isOpen_ = true;
        open_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool isOpen_ = false;
};

// All command answers are held back by the gate. The panel must still open at once. Dark Mode
// stays disabled until its reading arrives, while Prevent Sleep is enabled right away because it
// needs no command.
TEST_F(PanelTest, ThePanelOpensWithoutWaitingForTheDesktopAndFillsTheTogglesAsReadingsCome)
{
    auto gated = std::make_shared<GatedRunner>();
    // The plain {"get"} prefix answers every other gsettings read with "true". With that answer,
    // Do Not Disturb comes out as Disabled with the ic_notice icon.
    gated->answer("gsettings", {"get"}, FakeCommandRunner::output("true\n"));
    gated->answer("gsettings", {"get", "org.gnome.desktop.interface"}, FakeCommandRunner::output("'prefer-dark'\n"));
    TrayDeps deps = scope.deps();
    deps.commands = gated;
    makeBar(deps);

    QElapsedTimer timer;
    timer.start();
    host->click();
    const qint64 openMs = timer.elapsed();
    ASSERT_TRUE(panelShown());
    std::printf("panel opened in %lld ms\n", static_cast<long long>(openMs));
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    EXPECT_FALSE(toggles->button(QuickToggles::DarkMode)->isEnabled());
    EXPECT_TRUE(toggles->button(QuickToggles::PreventSleep)->isEnabled());

    gated->release();
    // QTRY_VERIFY keeps processing events, so the readings that finish once the gate opens can
    // reach the buttons.
    QTRY_VERIFY(toggles->button(QuickToggles::DarkMode)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::DarkMode), "Active");
    EXPECT_EQ(toggles->iconImage(QuickToggles::DarkMode), "ic_dark");
    QTRY_VERIFY(toggles->button(QuickToggles::DoNotDisturb)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::DoNotDisturb), "Disabled");
    EXPECT_EQ(toggles->iconImage(QuickToggles::DoNotDisturb), "ic_notice");
    // With the panel hidden no delay is waiting and nothing is read.
    host->click();
    clock->advance(5000);
    EXPECT_EQ(clock->pending(), 0u);
}

// A KDE scope and a new bar replace the fixture's GNOME ones. The clock is installed again after
// the scope is made, as in the fixture's constructor.
TEST_F(PanelTest, UnsupportedTogglesShowOffDisabledAndSayWhy)
{
    PanelScope kde("KDE");
    platform::services().clock = clock;
    makeBar(kde.deps());
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    // The tool tip arrives with the reading, so the test waits until it is non-empty before
    // checking the rest of the state.
    QTRY_VERIFY(!toggles->button(QuickToggles::DarkMode)->toolTip().isEmpty());
    EXPECT_FALSE(toggles->button(QuickToggles::DarkMode)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::DarkMode), "Disabled");
    EXPECT_EQ(toggles->button(QuickToggles::DarkMode)->toolTip(), "Not available on this desktop");
}

// The read answers 'default' and the write fails with exit code 1. The click shows the prompt once
// through the modal double and hides the panel. The button keeps the Disabled image and the
// ic_light icon.
TEST_F(PanelTest, ADarkModeThatCannotChangeHidesThePanelShowsThePromptAndKeepsTheImage)
{
    scope.commands->answer("gsettings", {"get"}, FakeCommandRunner::output("'default'\n"));
    scope.commands->answer("gsettings", {"set"}, FakeCommandRunner::output("denied", 1));
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    QTRY_VERIFY(toggles->button(QuickToggles::DarkMode)->isEnabled());

    toggles->button(QuickToggles::DarkMode)->click();
    QTRY_COMPARE(scope.modal->execCount, 1);
    EXPECT_TRUE(bar->panelHidden());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::DarkMode), "Disabled");
    EXPECT_EQ(toggles->iconImage(QuickToggles::DarkMode), "ic_light");
}

TEST_F(PanelTest, AClickFlipsAtOnceAndShowsWhatTheDesktopNowHas)
{
    scope.commands->addKey("org.gtk.gtk4.Settings.FileChooser", "show-hidden", "false");
    scope.commands->addKey("org.gtk.Settings.FileChooser", "show-hidden", "false");
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    QTRY_VERIFY(toggles->button(QuickToggles::HiddenFiles)->isEnabled());
    // The click shows the flipped state at once and disables the button until the write and the
    // fresh reading finish. Both GTK settings keys end up true.
    toggles->button(QuickToggles::HiddenFiles)->click();
    EXPECT_EQ(toggles->buttonImage(QuickToggles::HiddenFiles), "Active");
    EXPECT_FALSE(toggles->button(QuickToggles::HiddenFiles)->isEnabled()); // no second click meanwhile
    QTRY_VERIFY(toggles->button(QuickToggles::HiddenFiles)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::HiddenFiles), "Active");
    EXPECT_EQ(toggles->iconImage(QuickToggles::HiddenFiles), "ic_unhide");
    EXPECT_EQ(scope.commands->value("org.gtk.gtk4.Settings.FileChooser", "show-hidden"), "true");
    EXPECT_EQ(scope.commands->value("org.gtk.Settings.FileChooser", "show-hidden"), "true");
}

// Labels are found by the names label_1 through label_<count>. Each must sit at least 2 px from
// the left and within viewWidth - 3, fit its text on one or two lines, and not overlap any label
// checked before it.
TEST_F(PanelTest, ToggleLabelsKeepApartAndOffThePanelsEdge)
{
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    std::vector<QRect> frames;
    for (int i = 1; i <= QuickToggles::count; ++i) {
        auto *label = toggles->findChild<QLabel *>(QString("label_%1").arg(i));
        ASSERT_NE(label, nullptr);
        const QRect frame = label->geometry();
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(frame.left(), 2);
        EXPECT_LE(frame.right(), QuickTogglesView::viewWidth - 3);
        // The words fit the label's frame, on one line or two.
        const QRect needed =
            label->fontMetrics().boundingRect(frame, Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        EXPECT_LE(needed.width(), frame.width());
        EXPECT_LE(needed.height(), frame.height());
        for (const QRect &other : frames)
            EXPECT_FALSE(frame.intersects(other));
        frames.push_back(frame);
    }
}

TEST_F(PanelTest, PreventSleepSurvivesTwoPanels)
{
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    toggles->button(QuickToggles::PreventSleep)->click();
    QTRY_VERIFY(toggles->button(QuickToggles::PreventSleep)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::PreventSleep), "Active");

    // Two close-and-open cycles build two new panels, and both read Prevent Sleep as Active.
    // held() still holds a single entry, so reopening does not add a hold.
    host->click();
    host->click();
    EXPECT_EQ(bar->statusView()->quickToggles()->buttonImage(QuickToggles::PreventSleep), "Active");
    host->click();
    host->click();
    EXPECT_EQ(bar->statusView()->quickToggles()->buttonImage(QuickToggles::PreventSleep), "Active");
    EXPECT_EQ(scope.screenSaver->held(), std::vector<quint32>{7});
}

// A volume of 0.005 shows the disabled icon and a slider at 0.
TEST_F(PanelTest, TheVolumePopupNeverSetsZero)
{
    scope.audio->volume = 0.005f;
    host->click();
    StatusView *view = bar->statusView();
    QTRY_COMPARE(view->volumeButton()->normalImageName(), QString("ic_volume_disable"));
    view->volumeButtonAction();
    VolumePopup *popup = view->volumePopup();
    EXPECT_EQ(popup->slider()->doubleValue(), 0);
    EXPECT_EQ(popup->closeSoundButton()->normalImageName(), "ic_volume_disable");

    // changeSound(50) writes volume 0.5. Both changeSound(0) and the close-sound button write
    // 0.001 instead of zero, and each volume write is followed by "mute 0".
    popup->changeSound(50);
    EXPECT_EQ(popup->closeSoundButton()->normalImageName(), "ic_volume");
    popup->changeSound(0);
    EXPECT_EQ(popup->closeSoundButton()->normalImageName(), "ic_volume_disable");
    popup->closeSoundButtonAction();
    EXPECT_EQ(scope.audio->sets,
              QStringList({"volume 0.5", "mute 0", "volume 0.001", "mute 0", "volume 0.001", "mute 0"}));
}

} // namespace

// Each call of the lambda builds its own scope, clock, tray and bar. It opens the panel and
// returns one picture of the attached window for looksTheSameUnderADarkTheme to compare.
TEST(PanelLook, ThePanelReadsTheSameUnderADarkTheme)
{
    const auto panel = [] {
        PanelScope scope;
        platform::services().clock = std::make_shared<ManualClock>();
        auto tray = std::make_unique<FakeTrayHost>();
        FakeTrayHost *host = tray.get();
        StatusBarView bar(std::move(tray), scope.deps());
        bar.setTabBarIconImage("menuBar");
        bar.updateTrayIcon();
        host->click();
        return std::vector<QImage>{picture(bar.attachedWindow())};
    };
    EXPECT_TRUE(looksTheSameUnderADarkTheme(panel));
}

#include "FakeTrayHost.h"
#include "PanelDoubles.h"
#include "kit/TextImageButton.h"
#include "kit/PlainImageButton.h"
#include "tray/CustomSlider.h"
#include "tray/StatusBarView.h"
#include "tray/PopupBackdrop.h"
#include "support/ManualClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>

namespace {

class RecordingBarDelegate : public StatusBarViewDelegate {
public:
    int shows = 0;
    void showMainWindow() override { ++shows; }
};

class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        platform::services().clock = clock;
        auto tray = std::make_unique<FakeTrayHost>();
        host = tray.get();
        bar = std::make_unique<StatusBarView>(std::move(tray));
        bar->setDelegate(&delegate);
        bar->setTabBarIconImage("menuBar");
        bar->changeTabarIconImage();
    }

    bool panelShown() const { return !bar->panelHidden() && bar->attachedWindow()->isVisible(); }

    PanelScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingBarDelegate delegate;
    FakeTrayHost *host = nullptr;
    std::unique_ptr<StatusBarView> bar;
};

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

    host->pointerAt = {600, 300};
    host->leave();
    clock->advance(400);
    bar->mouseInWindow(true);
    clock->advance(2000);
    EXPECT_TRUE(panelShown());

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
    clock->advance(950);
    EXPECT_TRUE(panelShown());
    clock->advance(50);
    EXPECT_TRUE(bar->panelHidden());
}

TEST_F(PanelTest, LosingTheFocusHidesOnlyWithThePointerOutsideAndItsClickDoesNotReopen)
{
    host->click();
    host->pointerAt = host->iconFrame.center();
    bar->attachedWindow()->closeMattachedWindow();
    EXPECT_TRUE(panelShown());

    host->pointerAt = {10, 700};
    bar->attachedWindow()->closeMattachedWindow();
    EXPECT_TRUE(bar->panelHidden());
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
    view->lightButtonAction();
    view->lightButtonAction();
    EXPECT_EQ(view->findChildren<BrightnessPopup *>().size(), 1);
    EXPECT_EQ(view->findChildren<PopupBackdrop *>().size(), 1);
    EXPECT_FLOAT_EQ(float(view->brightnessPopup()->mySoundSlider()->doubleValue()), 0.4f);
    EXPECT_EQ(view->lightBgView()->geometry(), QRect(62, StatusView::viewHeight - 13 - 130, 32, 130));

    view->volumeButtonAction();
    EXPECT_EQ(view->findChildren<PopupBackdrop *>().size(), 2);
    view->volumePopup()->mouseExitForPopView();
    EXPECT_EQ(view->lightBgView(), nullptr);
    EXPECT_EQ(view->volumeBackground(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view->findChildren<PopupBackdrop *>().isEmpty());
}

struct VersionCase {
    uint32_t major, minor;
    const char *toolTip;
    float border;
    int blur;
};

TEST_F(PanelTest, SettingsToolTipBorderAndBlurFollowTheSystemVersion)
{
    const VersionCase cases[] = {
        {10, 9, "", 1, 0}, {10, 10, "", 1, 400}, {10, 15, "", 1, 400},
        {10, 16, "", 0, 400}, {12, 99, "", 0, 400}, {13, 0, "System Settings", 0, 400},
    };
    for (const VersionCase &c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor);
        scope.systemVersion->numbers = {c.major, c.minor, 0};
        host->click();
        EXPECT_EQ(bar->statusView()->settingBut()->toolTip(), QString(c.toolTip));
        EXPECT_EQ(bar->attachedWindow()->bubble().borderWidth, c.border);
        EXPECT_EQ(bar->attachedWindow()->blurRadius(), c.blur);
        host->click();
    }
}

TEST(StatusBarViewTest, ThePanelHangsFromTheIconOrThePointerAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(StatusView::viewWidth, StatusView::viewHeight);
    struct Case {
        QRect icon;
        QPoint pointer;
        QPointF point;
        int side;
    };
    const Case cases[] = {
        {{1000, 0, 24, 24}, {}, {1009, 24}, ArrowPopupWindow::Below},
        {{}, {700, 30}, {700, 30}, ArrowPopupWindow::Below},                     // no frame from the host
        {{1896, 0, 24, 24}, {}, {1920 - 151, 24}, ArrowPopupWindow::Below},      // the right edge
        {{1000, 1056, 24, 24}, {}, {1009, 1056}, ArrowPopupWindow::Above},       // a tray at the bottom
        {{}, {5, 1070}, {151, 1070}, ArrowPopupWindow::Above},
    };
    for (const Case &c : cases) {
        int side = -1;
        EXPECT_EQ(StatusBarView::anchor(c.icon, c.pointer, screen, panel, &side), c.point);
        EXPECT_EQ(side, c.side);
    }
}

// Holds every command until the test lets go.
class GatedRunner : public FakeCommandRunner {
public:
    Result run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        std::unique_lock lock(mutex_);
        open_.wait(lock, [this] { return isOpen_; });
        lock.unlock();
        return FakeCommandRunner::run(program, arguments, timeoutMs);
    }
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

TEST_F(PanelTest, ThePanelOpensWithoutWaitingForTheDesktopAndFillsTheTogglesAsReadingsCome)
{
    auto gated = std::make_shared<GatedRunner>();
    gated->answer("gsettings", {"get"}, FakeCommandRunner::output("true\n"));
    gated->answer("gsettings", {"get", "org.gnome.desktop.interface"}, FakeCommandRunner::output("'prefer-dark'\n"));
    panelServices().commands = gated;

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

TEST_F(PanelTest, UnsupportedTogglesShowOffDisabledAndSayWhy)
{
    PanelScope kde("KDE");
    platform::services().clock = clock;
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    QTRY_VERIFY(!toggles->button(QuickToggles::DarkMode)->toolTip().isEmpty());
    EXPECT_FALSE(toggles->button(QuickToggles::DarkMode)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::DarkMode), "Disabled");
    EXPECT_EQ(toggles->button(QuickToggles::DarkMode)->toolTip(), "Not available on this desktop");
}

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
    scope.commands->answer("gsettings", {"get", "org.gtk.Settings.FileChooser"}, FakeCommandRunner::output("false\n"));
    scope.commands->answer("gsettings", {"set"}, FakeCommandRunner::output(""));
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    QTRY_VERIFY(toggles->button(QuickToggles::HiddenFiles)->isEnabled());
    toggles->button(QuickToggles::HiddenFiles)->click();
    EXPECT_EQ(toggles->buttonImage(QuickToggles::HiddenFiles), "Active");
    EXPECT_FALSE(toggles->button(QuickToggles::HiddenFiles)->isEnabled()); // no second click meanwhile
    QTRY_VERIFY(toggles->button(QuickToggles::HiddenFiles)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::HiddenFiles), "Active");
    EXPECT_EQ(toggles->iconImage(QuickToggles::HiddenFiles), "ic_unhide");
    EXPECT_TRUE(scope.commands->lines().contains("gsettings set org.gtk.Settings.FileChooser show-hidden true"));
}

TEST_F(PanelTest, PreventSleepSurvivesTwoPanels)
{
    host->click();
    QuickTogglesView *toggles = bar->statusView()->quickToggles();
    toggles->button(QuickToggles::PreventSleep)->click();
    QTRY_VERIFY(toggles->button(QuickToggles::PreventSleep)->isEnabled());
    EXPECT_EQ(toggles->buttonImage(QuickToggles::PreventSleep), "Active");

    host->click();
    host->click();
    EXPECT_EQ(bar->statusView()->quickToggles()->buttonImage(QuickToggles::PreventSleep), "Active");
    host->click();
    host->click();
    EXPECT_EQ(bar->statusView()->quickToggles()->buttonImage(QuickToggles::PreventSleep), "Active");
    EXPECT_EQ(scope.screenSaver->held(), std::vector<quint32>{7});
}

TEST_F(PanelTest, TheVolumePopupNeverSetsZero)
{
    scope.audio->volume = 0.005f;
    host->click();
    StatusView *view = bar->statusView();
    QTRY_COMPARE(view->volumeButton()->normalImageName(), QString("ic_volume_disable"));
    view->volumeButtonAction();
    VolumePopup *popup = view->volumePopup();
    EXPECT_EQ(popup->mySoundSlider()->doubleValue(), 0);
    EXPECT_EQ(popup->closeSoundButton()->normalImageName(), "ic_volume_disable");

    popup->changeSound(50);
    EXPECT_EQ(popup->closeSoundButton()->normalImageName(), "ic_volume");
    popup->changeSound(0);
    EXPECT_EQ(popup->closeSoundButton()->normalImageName(), "ic_volume_disable");
    popup->closeSoundButtonAction();
    EXPECT_EQ(scope.audio->sets,
              QStringList({"volume 0.5", "mute 0", "volume 0.001", "mute 0", "volume 0.001", "mute 0"}));
}

} // namespace

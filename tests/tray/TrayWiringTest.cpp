/*
 * Checks how AppDelegate ties the main window, the app menu and the tray panel together when the
 * tray can be missing at launch or appear and vanish later. The fixture's deps() hands out a
 * FakeTool that reads the fixture's busy flag and a tray factory that returns nullptr while trayUp
 * is false and otherwise records the new FakeTrayHost in host. It also supplies a quit hook that
 * only counts and the manual clock. The modal responder counts each dialog and returns answer,
 * which decides whether quitting while busy goes ahead.
 */
#include "FakeTrayHost.h"
#include "PanelDoubles.h"
#include "app/AppDelegate.h"
#include "app/AppMenu.h"
#include "app/FakeTool.h"
#include "app/PageSwitcher.h"
#include "platform/TitleBar.h"
#include "platform/WindowShell.h"
#include "support/ManualClock.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TrayWiringTest : public ::testing::Test {
protected:
    TrayWiringTest()
    {
        scope.modal->responder = [this](QDialog *) {
            ++asked;
            return answer;
        };
    }

    AppDeps deps()
    {
        AppDeps deps;
        // Only tool id 0 exists, and it shares the fixture's busy flag, so a test can make a quit
        // ask first.
        deps.tools = [this](int id) -> std::unique_ptr<ToolController> {
            return id == 0 ? std::make_unique<FakeTool>(0, &busy) : nullptr;
        };
        // May be called again after launch. host then points at the newest fake tray.
        deps.trayHost = [this]() -> std::unique_ptr<TrayHost> {
            if (!trayUp)
                return nullptr;
            auto tray = std::make_unique<FakeTrayHost>();
            host = tray.get();
            return tray;
        };
        deps.quit = [this] { ++quits; };
        deps.tray = scope.deps();
        deps.tray.clock = clock;
        deps.clock = clock;
        return deps;
    }
    // quitOnLastWindowClosed is global to the application and the delegate changes it, so the
    // default is put back for later tests.
    ~TrayWiringTest() override { QApplication::setQuitOnLastWindowClosed(true); }

    void launch()
    {
        delegate.buildView();
        delegate.applicationDidFinishLaunching();
    }
    QToolButton *panelButton() const { return delegate.window()->titleBar()->findChild<QToolButton *>("panelButton"); }

    PanelScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    PageSwitcher man;
    bool busy = false;
    bool trayUp = true;
    FakeTrayHost *host = nullptr;
    int answer = QDialog::Rejected;
    int asked = 0;
    int quits = 0;
    // Declared last on purpose: members are set up in declaration order, and deps() uses scope and
    // clock, while its lambdas read busy, trayUp and host, so all of them must exist before the
    // delegate is built.
    AppDelegate delegate{&man, deps()};
};

TEST_F(TrayWiringTest, WithATrayClosingTheWindowKeepsPumicorAndThePanelOpensTheWindow)
{
    launch();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->shown);
    EXPECT_TRUE(delegate.hasTrayIcon());
    EXPECT_EQ(panelButton(), nullptr);
    // With a tray, closing the last window must not end the application. Closing through the title
    // bar leaves quits at 0.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(delegate.isOpenMainWindow());

    delegate.window()->titleBar()->closeButton()->click();
    EXPECT_FALSE(delegate.isOpenMainWindow());
    EXPECT_EQ(quits, 0);

    // "Open Pumicor" opens, and never closes what is open.
    for (bool openBefore : {false, true}) {
        EXPECT_EQ(delegate.isOpenMainWindow(), openBefore);
        host->click();
        delegate.statusBarView()->statusView()->openMainWindowAction();
        EXPECT_TRUE(delegate.isOpenMainWindow());
        EXPECT_TRUE(delegate.statusBarView()->panelHidden());
    }
    host->chooseOpen();
    EXPECT_TRUE(delegate.isOpenMainWindow());

    // A dark mode change sets the tray icon a second time and logs the change.
    delegate.darkModeChanged();
    EXPECT_EQ(host->iconsSet, 2);
    EXPECT_TRUE(scope.log->lines().contains("Dark mode changed"));
}

TEST_F(TrayWiringTest, QuitEndsPumicorFromEveryPlaceAndAsksFirstWhileBusy)
{
    launch();
    ASSERT_NE(host, nullptr);
    struct Path {
        const char *name;
        std::function<void()> quit;
    };
    // The three ways to quit are the app menu's Quit item, the tray menu's Quit item and Ctrl+Q on
    // the active window.
    const Path paths[] = {
        {"the menu",
         [this] {
             const QList<QAction *> items = delegate.appMenu()->menu()->actions();
             const auto quit = std::find_if(items.begin(), items.end(), [](QAction *a) { return a->text() == "Quit"; });
             ASSERT_NE(quit, items.end());
             (*quit)->trigger();
         }},
        {"the tray icon's menu", [this] { host->chooseQuit(); }},
        {"Ctrl+Q",
         [this] {
             delegate.window()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(delegate.window()));
             QTest::keyClick(delegate.window(), Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    struct Case {
        bool busy;
        int answer;
        int asked;
        int quits;
    };
    // Idle quits without asking. Busy asks once and quits only if the dialog is accepted.
    const Case cases[] = {
        {false, QDialog::Rejected, 0, 1},
        {true, QDialog::Accepted, 1, 1},
        {true, QDialog::Rejected, 1, 0},
    };
    for (const Path &path : paths) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << path.name << (c.busy ? ", busy, " : ", idle, ") << c.answer);
            busy = c.busy;
            answer = c.answer;
            asked = quits = 0;
            path.quit();
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(quits, c.quits);
            // The quit hook only counts, so the window is still open for the next path.
            EXPECT_TRUE(delegate.isOpenMainWindow());
        }
    }
}

TEST_F(TrayWiringTest, ATrayThatComesLaterGetsTheIconAndTheCloseButtonFollowsIt)
{
    trayUp = false;
    launch();
    EXPECT_FALSE(delegate.hasTrayIcon());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    ASSERT_NE(panelButton(), nullptr);

    // Without a tray the title-bar button opens the same panel, hanging below it.
    panelButton()->click();
    StatusBarView *panel = delegate.statusBarView();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->panelHidden());
    const QRect button(panelButton()->mapToGlobal(QPoint(0, 0)), panelButton()->size());
    const QRect frame = panel->attachedWindow()->geometry();
    EXPECT_GE(frame.top(), button.bottom());
    EXPECT_NEAR(frame.center().x() - panel->attachedWindow()->bubble().bodyShift, button.center().x(), 4);

    // The tray starts: the icon goes there at the next look, and closing no longer quits.
    trayUp = true;
    // The tray is checked again after trayPollMs. Once it is found, the title-bar button goes and
    // closing the window no longer quits.
    clock->advance(AppDelegate::trayPollMs);
    ASSERT_TRUE(delegate.hasTrayIcon());
    EXPECT_TRUE(host->shown);
    EXPECT_EQ(panelButton(), nullptr);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    delegate.closeWindow();
    EXPECT_FALSE(delegate.isOpenMainWindow());

    // It goes away again: closing is a Quit at once, busy or not, without waiting for the next look.
    delegate.openMainWindow();
    trayUp = false;
    host->present = false;
    busy = true;
    answer = QDialog::Accepted;
    // With the tray gone, closing quits at once. Because the tool is busy, the close asks once,
    // and with the answer Accepted it quits, and the title-bar button comes back.
    delegate.closeWindow();
    EXPECT_FALSE(delegate.hasTrayIcon());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    EXPECT_NE(panelButton(), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
}

} // namespace

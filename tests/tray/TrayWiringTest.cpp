#include "app/FakeTool.h"
#include "FakeTrayHost.h"
#include "PanelDoubles.h"
#include "app/AppDelegate.h"
#include "app/PageSwitcher.h"
#include "platform/WindowShell.h"
#include "support/ManualClock.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class TrayWiringTest : public ::testing::Test {
protected:
    TrayWiringTest() { platform::services().clock = std::make_shared<ManualClock>(); }
    ~TrayWiringTest() override { QApplication::setQuitOnLastWindowClosed(true); }

    PanelScope scope;
    PageSwitcher man;
};

TEST_F(TrayWiringTest, WithATrayClosingTheWindowKeepsPumicorAndThePanelTogglesTheWindow)
{
    AppDelegate delegate(&man, [](int id) -> std::unique_ptr<ToolPage> {
        return id == 0 ? std::make_unique<FakeTool>(0) : nullptr;
    });
    FakeTrayHost *host = nullptr;
    delegate.setTrayFactory([&host] {
        auto tray = std::make_unique<FakeTrayHost>();
        host = tray.get();
        return tray;
    });
    delegate.awakeFromNib();
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->shown);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(delegate.isOpenMainWindow());

    host->click();
    delegate.statusBarView()->statusView()->openMainWindowAction();
    EXPECT_FALSE(delegate.isOpenMainWindow());
    EXPECT_TRUE(delegate.statusBarView()->panelHidden());
    host->click();
    delegate.statusBarView()->statusView()->openMainWindowAction();
    EXPECT_TRUE(delegate.isOpenMainWindow());

    delegate.darkModeChanged();
    EXPECT_EQ(host->iconsSet, 2);
    EXPECT_TRUE(scope.log->lines().contains("Dark mode changed"));
}

TEST_F(TrayWiringTest, WithoutATrayNothingChanges)
{
    AppDelegate delegate(&man, [](int) -> std::unique_ptr<ToolPage> { return nullptr; });
    delegate.setTrayFactory([] { return std::unique_ptr<TrayHost>(); });
    delegate.awakeFromNib();
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.statusBarView(), nullptr);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

} // namespace

/*
 * Tests AppDelegate, which builds the main window from tool controllers, stores font names in the
 * settings list, opens a welcome page on the first launch, fills the application menu and toggles
 * the window. The fixture turns off quit-on-last-window-closed, so closing the window does not end
 * the run, and sets it back to true afterwards. toolsFor gives AppDelegate a factory that records
 * each id asked for and whether FontRegular was already stored at that moment. It returns a
 * FakeTool only for the listed ids. Tests call buildView before applicationDidFinishLaunching.
 */
#include "app/AppDelegate.h"
#include "FakeTool.h"
#include "app/AppMenu.h"
#include "app/NavigationColumn.h"
#include "app/PageSwitcher.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SettingsList.h"
#include "platform/TitleBar.h"
#include "platform/UserDefaults.h"
#include "platform/WindowShell.h"
#include "support/Doubles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() { QApplication::setQuitOnLastWindowClosed(false); }
    ~AppDelegateTest() override { QApplication::setQuitOnLastWindowClosed(true); }

    // Controllers for some tools only, noting what was asked.
    AppDeps toolsFor(std::vector<int> existing)
    {
        AppDeps deps;
        // Both records are made before the null return, so ids without a controller are still
        // noted.
        deps.tools = [this, existing](int id) -> std::unique_ptr<ToolController> {
            asked.push_back(id);
            fontsStoredFirst.push_back(
                platform::PropertyList::read(platform::LinuxSettingsList::userPath()).toMap().contains("FontRegular"));
            if (std::find(existing.begin(), existing.end(), id) == existing.end())
                return nullptr;
            return std::make_unique<FakeTool>(id);
        };
        return deps;
    }

    ServicesScope scope;
    PageSwitcher man;
    std::vector<int> asked;
    std::vector<bool> fontsStoredFirst;
};

// buildView asks for ids 0 to 8 in order, each after the fonts were stored, and only 0, 3 and 8
// get pages. The content is 940 by 600 with a 200-wide column at the left. Each page sits at x 200
// with the tool page size, and only tool 0's page is shown.
TEST_F(AppDelegateTest, PagesAreMadeInIdOrderAndFillTheAreaRightOfTheColumn)
{
    AppDelegate delegate(&man, toolsFor({0, 3, 8}));
    delegate.buildView();

    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(fontsStoredFirst, std::vector<bool>(9, true));

    QWidget *content = delegate.window()->contentView();
    EXPECT_EQ(content->size(), QSize(940, 600));
    EXPECT_EQ(delegate.navigationColumn()->geometry(), QRect(0, 0, 200, 600));
    ASSERT_EQ(man.views().size(), 3u);
    for (const auto &tool : man.views()) {
        EXPECT_EQ(tool->pageWidget()->parentWidget(), content);
        EXPECT_EQ(tool->pageWidget()->geometry(), QRect(200, 0, kToolPageWidth, kToolPageHeight));
        EXPECT_EQ(tool->pageWidget()->isHidden(), tool->toolId() != 0) << tool->toolId();
    }

    // The title bar does not change where the pages sit.
    delegate.applicationDidFinishLaunching();
    // After launching, a 20-high title bar makes the window 620 high. Page geometry is relative to
    // the content widget, so it does not change.
    EXPECT_EQ(delegate.window()->titleBar()->height(), 20);
    EXPECT_EQ(delegate.window()->size(), QSize(940, 620));
    EXPECT_EQ(man.views().front()->pageWidget()->geometry(), QRect(200, 0, kToolPageWidth, kToolPageHeight));
    EXPECT_TRUE(delegate.isOpenMainWindow());
}

// Each of the three font names is stored non-empty, and the bold one ends in "-Bold".
TEST_F(AppDelegateTest, FontsAreStoredInTheSettingsList)
{
    AppDelegate delegate(&man, toolsFor({}));
    delegate.buildView();
    const QVariantMap written = platform::PropertyList::read(platform::LinuxSettingsList::userPath()).toMap();
    for (const char *key : {"FontLight", "FontRegular", "FontBold"})
        EXPECT_FALSE(written.value(key).toString().isEmpty()) << key;
    EXPECT_TRUE(written.value("FontBold").toString().endsWith("-Bold"));
}

// An unset FristLoad, "NO" or "" opens the welcome page, and "YES" does not. Two launches per case
// still open the page at most once, because a launch stores "YES", which every case ends with.
TEST_F(AppDelegateTest, WelcomePageOpensOnTheFirstLaunchOnly)
{
    struct Case {
        QVariant stored;
        bool opens;
    };
    const Case cases[] = {{QVariant(), true}, {"NO", true}, {"", true}, {"YES", false}};
    for (const Case &c : cases) {
        ServicesScope launch;
        // Each case gets fresh in-memory defaults and settings. The settings are filled from the
        // shipped StringMessage list, so the welcome page it names is a real file.
        platform::services().defaults = std::make_shared<MemoryUserDefaults>();
        // The list the program ships, so the page it names must be shipped too.
        platform::services().settings = std::make_shared<MemorySettingsList>(
            platform::PropertyList::read(platform::Bundle::resourcePath("StringMessage", "plist")).toMap());
        if (c.stored.isValid())
            platform::UserDefaults::setValue("FristLoad", c.stored);
        for (int run = 0; run < 2; ++run) {
            PageSwitcher runMan;
            AppDelegate delegate(&runMan, toolsFor({}));
            delegate.buildView();
            delegate.applicationDidFinishLaunching();
        }
        EXPECT_EQ(launch.workspace->urls().size(), c.opens ? 1 : 0) << c.stored.toString().toStdString();
        if (c.opens) {
            const QUrl page = launch.workspace->urls().front();
            EXPECT_TRUE(page.isLocalFile() && QFile::exists(page.toLocalFile())) << page.toString().toStdString();
            EXPECT_TRUE(page.path().endsWith("/web/welcome.html")) << page.toString().toStdString();
        }
        EXPECT_EQ(platform::UserDefaults::value("FristLoad").toString(), "YES");
    }
}

// Every page the menu names is shipped with the program, so no item leads nowhere.
TEST_F(AppDelegateTest, MenuPagesOpenPagesOfTheBundle)
{
    AppDelegate delegate(&man, toolsFor({}));
    delegate.buildView();
    delegate.applicationDidFinishLaunching();
    QStringList opened;
    // Separators, Quit, About and Update open no page and are skipped. Every other item must add
    // exactly one URL, to an existing local file, and the file names must come in menu order.
    for (QAction *action : delegate.appMenu()->menu()->actions()) {
        if (action->isSeparator() || action == delegate.quitMenuItem() || action->text().contains("About")
            || action->text().contains("Update"))
            continue;
        const qsizetype before = scope.workspace->urls().size();
        action->trigger();
        ASSERT_EQ(scope.workspace->urls().size(), before + 1) << action->text().toStdString();
        const QUrl page = scope.workspace->urls().last();
        EXPECT_TRUE(page.isLocalFile() && QFile::exists(page.toLocalFile())) << page.toString().toStdString();
        opened << page.fileName();
    }
    EXPECT_EQ(opened, QStringList({"support.html", "help.html", "recovery.html", "erasing.html", "cloning.html",
                                   "formatting.html"}));
}

// showMainWindow toggles on the window's actual visibility, so after an outside close the first
// call shows the window. The title bar's close button hides it, and isOpenMainWindow then reports
// false.
TEST_F(AppDelegateTest, ToggleFollowsTheWindowsRealVisibility)
{
    AppDelegate delegate(&man, toolsFor({0}));
    delegate.buildView();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.window()->isVisible());

    delegate.showMainWindow();
    EXPECT_FALSE(delegate.window()->isVisible());
    delegate.showMainWindow();
    EXPECT_TRUE(delegate.window()->isVisible());

    // Closed behind our back (by the window manager, say): the first toggle shows it.
    delegate.window()->close();
    EXPECT_FALSE(delegate.isOpenMainWindow());
    delegate.showMainWindow();
    EXPECT_TRUE(delegate.window()->isVisible());

    delegate.window()->titleBar()->closeButton()->click();
    EXPECT_FALSE(delegate.window()->isVisible());
    EXPECT_FALSE(delegate.isOpenMainWindow());
}

// While closing the last window would quit, applicationShouldHandleReopen only shows the window.
// Once quitting is off, each call toggles it, hiding and then showing.
TEST_F(AppDelegateTest, LaterLaunchNeverClosesTheWindowWhileClosingWouldQuit)
{
    AppDelegate delegate(&man, toolsFor({0}));
    delegate.buildView();
    delegate.applicationDidFinishLaunching();

    QApplication::setQuitOnLastWindowClosed(true);
    delegate.applicationShouldHandleReopen();
    EXPECT_TRUE(delegate.window()->isVisible());

    QApplication::setQuitOnLastWindowClosed(false); // a tray icon keeps Pumicor running
    delegate.applicationShouldHandleReopen();
    EXPECT_FALSE(delegate.window()->isVisible());
    delegate.applicationShouldHandleReopen();
    EXPECT_TRUE(delegate.window()->isVisible());
}

// Ids -1 and 9 lie outside those createViewWith knows, and both give null.
TEST(CreateViewWithTest, UnknownIdsHaveNoController)
{
    EXPECT_EQ(AppDelegate::createViewWith(-1), nullptr);
    EXPECT_EQ(AppDelegate::createViewWith(9), nullptr);
}

// Id 6 yields a controller whose toolId is 6.
TEST(CreateViewWithTest, StartupItemsIsToolSix)
{
    const std::unique_ptr<ToolController> tool = AppDelegate::createViewWith(6);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->toolId(), 6);
}

} // namespace

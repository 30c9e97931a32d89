// Every window of Pumicor draws the same whatever the desktop's theme: a dark one changes no
// colour of the main window, its pages or the dialogs.
#include "support/DarkTheme.h"
#include "about/AboutWindow.h"
#include "about/UpdateWindow.h"
#include "app/AppDelegate.h"
#include "app/AppDeps.h"
#include "app/NavigationColumn.h"
#include "app/NavigationItem.h"
#include "app/PageSwitcher.h"
#include "disks/ActionEndDialog.h"
#include "disks/DiskManagerPage.h"
#include "disks/FirstAidDialog.h"
#include "disks/FirstAidOutputDialog.h"
#include "disks/FormatDialog.h"
#include "disks/RenameDialog.h"
#include "internet/CleaningLeftNotice.h"
#include "internet/CloseBrowserDialog.h"
#include "internet/SafariSkippedNotice.h"
#include "kit/AlertWindow.h"
#include "kit/AppearancePrompt.h"
#include "kit/ConfirmDialog.h"
#include "kit/DeleteConfirmWindow.h"
#include "largefiles/DeletionProgressWindow.h"
#include "platform/WindowShell.h"
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"
#include "quitapps/QuitAppsDeps.h"
#include "quitapps/QuitAppsPage.h"
#include "quitapps/SmartAttribute.h"
#include "shredder/NtfsRefusedNotice.h"
#include "shredder/ShredProgressWindow.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"
#include "support/TempTree.h"
#include "uninstaller/UninstallProgressWindow.h"
#include "uninstaller/UninstallerDeps.h"
#include "uninstaller/UninstallerPage.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QStyle>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

namespace {

// The tools as Pumicor makes them, but for those whose pages show what this machine holds:
// Quit APPs reads a fixed /proc and lists nothing, the Uninstaller finds no application, and
// the Disk Manager is not asked for its volumes.
class QuietTools {
public:
    // Writes fixed stat, meminfo and vmstat files into a temporary tree, so the Quit APPs monitors
    // built in make read the same figures on every run and on every machine.
    QuietTools()
    {
        proc_.file("stat", "cpu  0 0 0 0\ncpu0 0 0 0 1000 0 0 0 0\n");
        proc_.file("meminfo", "MemTotal: 16777216 kB\nMemFree: 1048576 kB\nMemAvailable: 6291456 kB\n");
        proc_.file("vmstat", "pgpgin 1\n");
    }

    // Builds the controller for one tool id. Disk Manager, Uninstaller and Quit APPs are built
    // here with fixed inputs, and every other id is made by AppDelegate::createViewWith.
    std::unique_ptr<ToolController> make(int id) const
    {
        if (id == DiskManagerPage::viewID)
            return std::make_unique<DiskManagerPage>();
        if (id == UninstallerPage::viewID) {
            UninstallerDeps deps;
            // With no data folders, no program folders, and every package source pointed at a path
            // in the temporary tree where no file was written, the Uninstaller is given nothing to
            // find.
            deps.dataDirs.clear();
            deps.programFolders.clear();
            deps.dpkgRoot = deps.flatpakSystem = deps.snapDesktopFolder = deps.snapFolder = proc_.path("none");
            deps.flatpakProgram = deps.snapProgram = QString::fromStdString(proc_.path("none"));
            return std::make_unique<UninstallerPage>(std::move(deps));
        }
        if (id != QuitAppsPage::viewID)
            return AppDelegate::createViewWith(id);
        QuitAppsDeps deps;
        // A manual clock that is never advanced, an application list that is always empty,
        // monitors reading the fixed files, and a SMART lookup that returns nullptr for every name
        // keep the page's content the same from one picture to the next.
        deps.clock = std::make_shared<ManualClock>();
        deps.applications = [] { return std::vector<RunningApplication>(); };
        deps.cpuMonitor = std::make_shared<CpuMonitor>(proc_.root());
        deps.memoryMonitor = std::make_shared<MemoryMonitor>(proc_.root());
        deps.smartAttribute = std::make_shared<SmartAttribute>([](const std::string &) { return nullptr; });
        return std::make_unique<QuitAppsPage>(std::move(deps));
    }

private:
    // The tree the monitors read as their /proc; it lives as long as this object, which the tools
    // lambda keeps alive through a shared pointer.
    TempTree proc_;
};

std::vector<QImage> mainWindowWithEachTool()
{
    // Held by a shared pointer and captured by value in deps.tools, so the factory stays valid for
    // as long as the delegate keeps that function.
    const auto tools = std::make_shared<QuietTools>();
    AppDeps deps;
    deps.tools = [tools](int id) { return tools->make(id); };
    PageSwitcher man;
    AppDelegate delegate(&man, deps);
    delegate.buildView();
    // Launching is finished before the first cell is selected. Each cell is then selected in turn
    // and the whole window pictured, giving one image per navigation cell in cell order.
    delegate.applicationDidFinishLaunching();
    std::vector<QImage> pictures;
    for (const auto &cell : delegate.navigationColumn()->cells()) {
        delegate.navigationColumn()->selectCellView(cell);
        pictures.push_back(picture(delegate.window()));
    }
    return pictures;
}

TEST(DarkTheme, TheMainWindowWithEachToolLooksTheSame)
{
    ServicesScope scope;
    // Keeps Qt from quitting the application when the windows built for the pictures close.
    QApplication::setQuitOnLastWindowClosed(false);
    // The picture function is passed instead of its result, so looksTheSameUnderADarkTheme decides
    // when the window is built and pictured.
    EXPECT_TRUE(looksTheSameUnderADarkTheme(mainWindowWithEachTool));
}

TEST(DarkTheme, EveryDialogLooksTheSame)
{
    ServicesScope scope;
    // One manual clock is shared by the deletion progress window and the format dialog.
    const auto clock = std::make_shared<ManualClock>();
    const auto dialogs = [&] {
        std::vector<std::unique_ptr<QWidget>> shown;
        shown.push_back(std::make_unique<AlertWindow>(AlertWindow::Kind::Question, "Delete these files?",
                                                      "They cannot be brought back."));
        shown.push_back(std::make_unique<AlertWindow>(AlertWindow::Kind::Notice, "Some files stayed", "a\nb"));
        shown.push_back(std::make_unique<ConfirmDialog>("Quit while a tool is at work?", "Quit"));
        shown.push_back(std::make_unique<DeleteConfirmWindow>());
        shown.push_back(std::make_unique<AppearancePrompt>(scope.workspace, scope.systemVersion));
        shown.push_back(std::make_unique<DeletionProgressWindow>(clock));
        shown.push_back(std::make_unique<ShredProgressWindow>());
        shown.push_back(std::make_unique<NtfsRefusedNotice>(scope.workspace));
        shown.push_back(std::make_unique<UninstallProgressWindow>());
        shown.push_back(std::make_unique<CloseBrowserDialog>());
        shown.push_back(std::make_unique<CleaningLeftNotice>(QStringList{"Firefox: Cookies", "Chrome: History"}));
        shown.push_back(std::make_unique<SafariSkippedNotice>(scope.workspace));
        shown.push_back(std::make_unique<FirstAidDialog>());
        // Some dialogs are put into a state before they are pictured: the First Aid output shows a
        // line of output and a failure, the format dialog has a volume name and file system set,
        // and the update window shows the changes for a new version.
        auto firstAid = std::make_unique<FirstAidOutputDialog>("Stick");
        firstAid->changeShowOutPut("Checking file system\n");
        firstAid->showFailure("The volume could not be verified.");
        shown.push_back(std::move(firstAid));
        shown.push_back(std::make_unique<ActionEndDialog>("Erase complete", "The volume is ready."));
        shown.push_back(std::make_unique<RenameDialog>());
        auto format = std::make_unique<FormatDialog>(clock, scope.systemVersion);
        format->setName("Stick", "MS-DOS (FAT)");
        shown.push_back(std::move(format));
        shown.push_back(std::make_unique<AboutWindow>(scope.workspace));
        const UpdateAnswer newVersion{UpdateAnswer::NewVersion, "2.0", {"Faster scans", "A darker icon"}};
        auto update = std::make_unique<UpdateWindow>(scope.workspace, [newVersion] { return newVersion; });
        update->whatIsNewVersionDiff(newVersion);
        shown.push_back(std::move(update));
        // Every dialog stays alive in shown until all pictures are taken, and all of them are
        // destroyed when the lambda returns.
        std::vector<QImage> pictures;
        for (const auto &dialog : shown)
            pictures.push_back(picture(dialog.get()));
        return pictures;
    };
    EXPECT_TRUE(looksTheSameUnderADarkTheme(dialogs));
}

// The main window under the GTK platform theme with a dark GTK theme, against Qt's own light
// palette. Run in a child process by the next test; on its own it is skipped.
TEST(DarkTheme, DISABLED_UnderTheGtkThemeItself)
{
    // A lightness above 128, on QColor's 0 to 255 scale, means the window colour came out light,
    // so the dark GTK theme did not take effect and there is nothing to compare.
    if (QApplication::palette().color(QPalette::Window).lightness() > 128)
        GTEST_SKIP() << "no dark theme came";
    // The parent test looks for this exact line on standard output to tell a run under the GTK
    // theme from one that skipped.
    std::cout << "GTK theme loaded" << std::endl;
    ServicesScope scope;
    QApplication::setQuitOnLastWindowClosed(false);
    // The comparison is against the style's standard palette, not against the dark palette the GTK
    // theme gave the application.
    EXPECT_TRUE(looksTheSameUnder(QApplication::style()->standardPalette(), mainWindowWithEachTool));
}

TEST(DarkTheme, TheMainWindowLooksTheSameUnderADarkGtkTheme)
{
    // Looks in Qt's platformthemes plugin folder for a file whose name contains gtk3; without one,
    // the child could not load the theme.
    const QDir themes(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes");
    if (themes.entryList({"*gtk3*"}).isEmpty())
        GTEST_SKIP() << "the GTK platform theme is not installed";
    // Runs this same test binary again with only the disabled test enabled and selected, in an
    // environment that asks Qt for the gtk3 platform theme and GTK for the dark Adwaita variant.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORMTHEME", "gtk3");
    environment.insert("GTK_THEME", "Adwaita:dark");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DarkTheme.DISABLED_UnderTheGtkThemeItself"});
    // A child that has not finished within 60 seconds fails the test here.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    // Without the marker line the theme never loaded in the child, which counts as a skip; the
    // first three lines of the child's error output, joined into one line, give the reason.
    if (!output.contains("GTK theme loaded"))
        GTEST_SKIP() << "the GTK platform theme did not load here (it needs a display, and tests run offscreen): "
                     << errors.section('\n', 0, 2).simplified().toStdString();
    // The gtest summary for exactly one passed test shows that the child's comparison held; on
    // failure, the child's whole output is printed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace

#include "app/AppDelegate.h"
#include "app/NavigationColumn.h"
#include "app/NavigationItem.h"
#include "app/PageSwitcher.h"
#include "platform/WindowShell.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// Pictures of the main window for a person to look at, with the real tool pages; runs only
// when PUMICOR_SCREENSHOT_DIR names a folder.
TEST(ScreenshotTest, MainWindowWithEachToolSelected)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    ServicesScope scope;
    QApplication::setQuitOnLastWindowClosed(false);
    PageSwitcher man;
    AppDelegate delegate(&man);
    delegate.buildView();
    delegate.applicationDidFinishLaunching();
    for (const auto &cell : delegate.navigationColumn()->cells()) {
        delegate.navigationColumn()->selectCellView(cell);
        QApplication::processEvents();
        EXPECT_TRUE(delegate.window()->grab().save(QString("%1/main-%2.png").arg(dir).arg(cell->cellID)));
    }
}

} // namespace

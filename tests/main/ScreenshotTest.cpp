#include "main/AppDelegate.h"
#include "main/LeftCellItem.h"
#include "main/LeftViewCtl.h"
#include "main/ViewMan.h"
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
    ViewMan man;
    AppDelegate delegate(&man);
    delegate.awakeFromNib();
    delegate.applicationDidFinishLaunching();
    for (const auto &cell : delegate.leftViewCtl()->cells()) {
        delegate.leftViewCtl()->selectCellView(cell);
        QApplication::processEvents();
        EXPECT_TRUE(delegate.window()->grab().save(QString("%1/main-%2.png").arg(dir).arg(cell->cellID)));
    }
}

} // namespace

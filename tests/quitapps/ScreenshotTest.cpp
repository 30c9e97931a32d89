// A picture of the Quit APPs page for a person to look at; runs only when
// PUMICOR_SCREENSHOT_DIR names a folder.
#include "QuitAppsHarness.h"

#include "quitapps/QuitAppsPage.h"

#include <QDir>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

TEST(QuitAppsScreenshot, ThePage)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    QuitAppsHarness fixture;
    fixture.setRunning({{1201, "Files"},
                        {1302, "Text Editor"},
                        {1403, "Firefox"},
                        {1504, "Calculator"},
                        {1605, "Terminal"},
                        {1706, "Image Viewer.app"}});
    QuitAppsPage page(fixture.deps());
    QuitAppsPageModel &model = page.model();
    QSignalSpy figures(&model, &QuitAppsPageModel::figuresChanged);
    QSignalSpy temperature(&model, &QuitAppsPageModel::temperatureChanged);
    // The CPU moves on once the first sample is in.
    ASSERT_TRUE(waitUntil([&] { return figures.count() == 1; }));
    fixture.proc.file("stat", "cpu  0 0 0 0\ncpu0 300 0 100 1600 0 0 0 0\ncpu1 200 0 50 1750 0 0 0 0\n");
    fixture.clock->advance(QuitAppsPageModel::temperatureIntervalMs);
    ASSERT_TRUE(
        waitUntil([&] { return model.rows().size() == 6 && figures.count() == 2 && temperature.count() == 1; }));
    model.toggle(1);
    model.toggle(4);
    QWidget *view = page.pageWidget();
    view->show();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(view->grab().save(dir + "/quitapps-page.png"));
}

/*
 * Saves three pictures of the Large File Cleaner page: before any folder is chosen, partway
 * through a scan, and after the scan with rows expanded and ticked. A fake catalog supplies the
 * files. A read latch halts the scan at the video folder, so the middle picture shows an
 * unfinished scan. A manual clock drives the page's timed refresh, so the test decides when each
 * refresh happens.
 */
#include "LargeFilesHarness.h"
#include "support/FakeCatalog.h"
#include "support/ManualClock.h"

#include "kit/NewOutlineView.h"
#include "largefiles/FileTreeModel.h"
#include "largefiles/LargeFilesPage.h"
#include "largefiles/LargeFilesPageModel.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

// Pictures of the Large File Cleaner's pages for a person to look at; runs only when
// PUMICOR_SCREENSHOT_DIR names a folder.
TEST(LargeFilesScreenshot, StartPageAndListPageDuringAndAfterAScan)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    // mkpath also makes any missing parent folders, so the saves below have a folder to write
    // into.
    QDir().mkpath(dir);

    LargeFilesHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    const std::string home = "/home/ada/Projects";
    catalog->file(home + "/render-cache/frames-0001.bin", 734'003'200);
    catalog->file(home + "/render-cache/frames-0002.bin", 512'000'000);
    catalog->file(home + "/render-cache/thumbs/index.db", 3'400'000);
    catalog->file(home + "/video/interview-raw.mov", 2'147'483'648);
    catalog->file(home + "/video/interview-cut.mp4", 402'653'184);
    catalog->file(home + "/Tool.app/bin/tool", 48'000'000);
    catalog->file(home + "/backup-2024.tar.gz", 1'288'490'188);
    catalog->file(home + "/notes.txt", 12'288);
    catalog->file(home + "/.cache/pip/wheel.whl", 88'000'000);
    catalog->file(home + "/datasets/census.csv", 950'000'000);
    catalog->file(home + "/datasets/weather.parquet", 310'000'000);
    // Any read of the video folder waits inside the latch until it is opened, so the scan stays
    // unfinished while the second picture is taken.
    auto latch = std::make_shared<ReadLatch>(home + "/video");
    catalog->beforeRead = [latch](const std::string &path) { (*latch)(path); };
    harness.useCatalog(catalog);

    auto clock = std::make_shared<ManualClock>();
    harness.deps.clock = clock;
    LargeFilesPage tool(harness.deps);
    QWidget *view = tool.pageWidget();
    view->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->grab().save(dir + "/lagfile-start.png"));

    LargeFilesPageModel &model = tool.model();
    model.choose(home);
    ASSERT_TRUE(latch->waitUntilHeld());
    // Shows the part of the tree already read now, without waiting for a clock tick.
    model.refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->grab().save(dir + "/lagfile-scanning.png"));

    latch->open();
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] {
        // The manual clock never moves by itself, so each poll moves it on by one refresh period
        // to let the model's timed refresh run until the scan reports it has finished.
        clock->advance(LargeFilesPageModel::refreshMs);
        return !model.isUnfinished();
    }));
    auto *outline = view->findChild<NewOutlineView *>();
    const auto rows = static_cast<FileTreeModel *>(outline->model());
    // The view expands by its own model index, so the tree node is first mapped through the
    // outline's row model.
    outline->expand(rows->indexForNode(LargeFilesHarness::find(*model.tree(), "render-cache")));
    model.clickBox(LargeFilesHarness::find(*model.tree(), "video"));
    model.clickBox(LargeFilesHarness::find(*model.tree(), "render-cache/frames-0001.bin"));
    QTest::qWait(200); // let the expansion and its reload settle
    EXPECT_TRUE(view->grab().save(dir + "/lagfile-done.png"));
}

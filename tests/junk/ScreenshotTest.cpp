// Pictures of each panel of the Junk Cleaner for a person to look at; runs only when
// PUMICOR_SCREENSHOT_DIR names a folder.
#include "JunkPageFixture.h"

#include "junk/JunkCleanerPage.h"
#include "junk/JunkScanner.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>

TEST(JunkScreenshots, EachPanel)
{
    // Without the variable the test skips, so ordinary runs write no pictures.
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    JunkPageFixture home;
    // Five cache folders of a few megabytes each, whose sizes differ by name length: pip gets
    // 3000000 + 3 * 1000 = 3003000 bytes.
    for (const char *name : {"org.gnome.Software", "thumbnails", "fontconfig", "mesa_shader_cache", "pip"})
        home.tree.sizedFile(std::string("home/u/.cache/") + name + "/data", 3000000 + 1000 * std::string(name).size());
    home.tree.sizedFile("home/u/.local/share/Trash/files/old-photos.zip", 52000000);

    // Hold the scan in the third category to catch the scanning panel.
    std::atomic<bool> release{false};
    JunkCleanerDeps deps = home.deps();
    // Category 2's folder lookup waits on release, holding the page on its scanning panel until
    // the picture is taken; every category then gets its real folders.
    deps.scanner = std::make_shared<JunkScanner>(platform::services().catalog, platform::services().mounts,
                                                 [&](int64_t index, std::vector<JunkScanner::Folder> &folders) {
                                                     while (index == 2 && !release)
                                                         QThread::msleep(5);
                                                     JunkScanner::categoryFolders(index, folders);
                                                 });
    JunkCleanerPage page(deps);
    JunkPageModel &model = page.model();
    const auto save = [&](const char *name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.pageWidget()->grab().save(dir + "/" + name));
    };
    page.pageWidget()->show();
    save("junk-1-start.png");

    page.pageWidget()->findChild<QAbstractButton *>("scan")->click();
    // A non-empty scan path shows the scan has started; the second wait, whose condition is never
    // true, just lets 200 ms pass.
    ASSERT_TRUE(waitUntil([&] { return !model.scanPath().isEmpty(); }));
    waitUntil([] { return false; }, 200);
    save("junk-2-scanning.png");
    release = true;
    // Let the held category go, then wait for all six categories to arrive.
    ASSERT_TRUE(waitUntil([&] { return model.categories().size() == 6; }));
    save("junk-3-review.png");

    model.openCategory(0);
    save("junk-4-file-list.png");
    model.closeCategory();

    // Ticks category 4 and makes removal of the pip cache fail, so the clean that follows includes
    // one failed path.
    model.tickCategory(4);
    home.remover->failing = {home.cache("pip")};
    ASSERT_TRUE(home.clean(model));
    save("junk-5-result.png");
}

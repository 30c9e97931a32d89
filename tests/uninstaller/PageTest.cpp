/*
 * Drives the full uninstaller page: its widgets, the related-files window and the progress window,
 * up to actual removal from a fixture tree. A ManualClock in the context holds the delayed start
 * of removal until a test advances it. Modal dialogs are answered by a responder, so the flow runs
 * without user input, and each progress window's final message is recorded for checks. Removal
 * results are then checked on disk and in the model's lists.
 */
#include "UninstallFixture.h"

#include "kit/CustomHeaderCell.h"
#include "kit/CustomOutlineView.h"
#include "kit/ListTableView.h"
#include "kit/TextImageButton.h"
#include "support/ManualClock.h"
#include "uninstaller/RelatedFilesOutlineModel.h"
#include "uninstaller/RelatedFilesWindow.h"
#include "uninstaller/UninstallTableModel.h"
#include "uninstaller/UninstallerDeps.h"
#include "uninstaller/UninstallerPage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

// lstat reports a link itself, so a link left behind still counts as existing.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class UninstallPage : public ::testing::Test {
protected:
    // The clock goes into the context before any page is built from it.
    UninstallPage() { f.context.clock = clock; }

    // The page once its first listing has ended.
    std::unique_ptr<UninstallerPage> listedPage() { return listedPage(f.context); }
    std::unique_ptr<UninstallerPage> listedPage(const UninstallerDeps &deps)
    {
        auto page = std::make_unique<UninstallerPage>(deps);
        list(page->model());
        return page;
    }
    static void list(UninstallerPageModel &model)
    {
        QSignalSpy finished(&model, &UninstallerPageModel::listingFinished);
        model.listAllTypes();
        EXPECT_TRUE(finished.wait(10000));
    }

    // Answers the related-files window with Uninstall and the progress window, once it has
    // ended, with OK.
    void uninstallWhenAsked()
    {
        // Any dialog other than these two is rejected.
        f.scope.modal->responder = [this](QDialog *dialog) {
            if (auto *window = qobject_cast<RelatedFilesWindow *>(dialog)) {
                window->uninstallButton()->click();
                return int(QDialog::Accepted);
            }
            auto *progress = qobject_cast<UninstallProgressWindow *>(dialog);
            if (!progress)
                return int(QDialog::Rejected);
            // Runs a test's hook while removal is still in progress, before waiting for the end.
            if (duringRemoval)
                duringRemoval(*progress);
            // If the window never ends within 10 s, it is rejected and no message is recorded, so
            // the message-count wait fails.
            if (!QTest::qWaitFor([progress] { return progress->isEnded(); }, 10000))
                return int(QDialog::Rejected);
            messages.push_back(progress->messageLabel()->text());
            progress->okButton()->click();
            return int(QDialog::Accepted);
        };
    }

    // Starts the uninstall of the ticked rows, or of one row, and lets the half second pass.
    void uninstall(UninstallerPage &page, std::optional<int> row = std::nullopt)
    {
        if (row)
            page.model().uninstallRow(*row);
        else
            page.model().uninstallTicked();
        // Removal waits on the clock, and exactly one pending timer shows that it has been
        // scheduled. Without advancing the clock it would never start.
        ASSERT_TRUE(QTest::qWaitFor([this] { return clock->pending() == 1; }, 10000));
        clock->advance(RelatedFilesWindow::removeDelayMs);
    }

    UninstallFixture f;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<QString> messages;
    std::function<void(UninstallProgressWindow &)> duringRemoval;
};

} // namespace

// The listing waits for the window's first paint; the widgets show what the model says.
TEST_F(UninstallPage, ListsAfterTheFirstPaintAndShowsItsModel)
{
    for (int i = 0; i < 3; ++i)
        f.desktopEntry("home/u/.local/share/applications/app" + std::to_string(i) + ".desktop",
                       "Type=Application\nName=App " + std::to_string(i) + "\nExec=app\n");
    UninstallerPage page(f.context);
    QCoreApplication::processEvents();
    // Before show(), processing events must not start a listing.
    EXPECT_FALSE(page.model().isListing()) << "nothing is listed before the window is painted";
    QSignalSpy finished(&page.model(), &UninstallerPageModel::listingFinished);
    page.pageWidget()->show();
    ASSERT_TRUE(finished.wait(10000));

    const QAbstractItemModel *table = page.pageWidget()->findChild<ListTableView *>()->model();
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->headerData(UninstallTableModel::AppName, Qt::Horizontal, Qt::DisplayRole).toString(),
              "   Applications(Total: 3 items)");
    auto *count = page.pageWidget()->findChild<QLabel *>("selectCount");
    auto *uninstallButton = page.pageWidget()->findChild<TextImageButton *>();
    EXPECT_EQ(count->text(), "Total: 3 Items");
    EXPECT_FALSE(uninstallButton->isButtonEnabled());
    page.model().toggleTick(1);
    // The ticked count is wrapped in bold markup inside the label's rich text.
    EXPECT_TRUE(count->text().contains("font-weight:bold; color:#333333;\">1</span>/3 Items"))
        << count->text().toStdString();
    EXPECT_TRUE(uninstallButton->isButtonEnabled());
    EXPECT_EQ(table->index(1, UninstallTableModel::CheckBox).data(Qt::DecorationRole).toString(), "checkbox-checked");
}

TEST_F(UninstallPage, UninstallsTheTickedApplicationAndItsFiles)
{
    const std::string foo = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    const std::string bar = f.bundle("home/u/Applications/Bar.app", "org.bar", "Bar");
    const std::string prefs = f.tree.file("home/u/.config/org.foo", "p");
    const std::string cache = f.tree.sizedFile("home/u/.cache/Foo/data", 1234567);
    auto page = listedPage();
    ASSERT_EQ(page->model().rowCount(), 2);
    // Row order is not fixed, so the row to tick is chosen by its path.
    page->model().toggleTick(page->model().row(0)->path == foo ? 0 : 1);

    uninstallWhenAsked();
    uninstall(*page);

    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 10000));
    // 1,234,567 bytes of cache are shown as 1.23 MB freed.
    EXPECT_EQ(messages[0], "Pumicor has successfully removed the selected application(s) and all associated files. "
                           "Free up 1.23 MB disk space.");
    EXPECT_FALSE(exists(foo));
    EXPECT_FALSE(exists(prefs));
    // The cache folder named after the application goes with it, as do the preferences named after
    // its bundle ID.
    EXPECT_FALSE(exists(f.home(".cache/Foo")));
    EXPECT_TRUE(exists(bar));
    ASSERT_EQ(page->model().lists().shownApps().size(), 1u);
    EXPECT_EQ(page->model().lists().shownApps()[0]->path, bar);
    // A removed row also loses its tick.
    EXPECT_TRUE(page->model().lists().ticked().empty());
    EXPECT_FALSE(exists(cache));
}

TEST_F(UninstallPage, WhatCouldNotBeRemovedIsToldAndStaysListed)
{
    const std::string foo = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    const std::string prefs = f.tree.file("home/u/.config/org.foo/prefs", "p");
    auto page = listedPage();
    ASSERT_EQ(page->model().lists().shownApps().size(), 1u);
    // Another folder under the listed name: not what the listing saw, so it is kept. The
    // listed one stays elsewhere, so that its inode number is not reused.
    ASSERT_EQ(std::rename(foo.c_str(), f.home("listed.app").c_str()), 0);
    // The new folder has the same path and ID but a different identity, so removal must refuse it.
    f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");

    uninstallWhenAsked();
    uninstall(*page, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 10000));
    EXPECT_EQ(messages[0], QString::fromStdString("Foo was not removed: a file could not be removed: " + foo
                                                  + ".\nFree up 0.00 MB disk space."));
    EXPECT_TRUE(exists(foo));
    EXPECT_TRUE(exists(prefs)) << "the files of an application that stays are still its own";
    ASSERT_EQ(page->model().lists().shownApps().size(), 1u) << "the application stays listed";
}

TEST_F(UninstallPage, RelatedFilesWindowTicks)
{
    auto item = [](const char *name) {
        auto made = std::make_shared<UninstallItem>();
        made->name = name;
        made->path = std::string("/nowhere/") + name;
        made->size = "1.00 KB";
        return made;
    };
    // Group A holds the application and two files; group B holds only its application. All four
    // paths start ticked.
    RelatedFilesWindow window({{item("A"), item("a1"), item("a2")}, {item("B")}}, f.context);
    RelatedFilesOutlineModel *model = window.model();
    const QModelIndex groupA = model->index(0, 0);
    EXPECT_EQ(model->selectDeletePath().size(), 4u);
    EXPECT_TRUE(window.outlineView()->isExpanded(groupA));
    EXPECT_FALSE(window.outlineView()->isExpanded(model->index(1, 0)));
    EXPECT_TRUE(window.uninstallButton()->isButtonEnabled());
    // A group's size is the sum of its rows: 3 × 1.00 KB.
    EXPECT_EQ(model->index(0, RelatedFilesOutlineModel::Size).data().toString(), "3.00 KB");

    // Unticking one child leaves group A half checked.
    window.selectRemoveLanguage(model->index(1, 0, model->index(0, 0)));
    EXPECT_EQ(model->index(0, 0).data(Qt::DecorationRole).toString(), "checkbox-halfchecked");
    window.selectRemoveLanguage(model->index(0, 0)); // some ticked: all
    EXPECT_EQ(model->index(0, 0).data(Qt::DecorationRole).toString(), "checkbox-checked");
    window.selectRemoveLanguage(model->index(0, 0)); // all ticked: none
    // This clears group B too, so nothing is left ticked and the Uninstall button turns off.
    window.selectRemoveLanguage(model->index(1, 0));
    EXPECT_TRUE(model->selectDeletePath().empty());
    EXPECT_FALSE(window.uninstallButton()->isButtonEnabled());
    EXPECT_TRUE(window.outlineView()->isExpanded(model->index(0, 0))) << "ticking keeps the outline open";
}

TEST_F(UninstallPage, StopAndCloseEndAfterTheItemInHandWhichTheLabelNames)
{
    const std::string entry =
        f.desktopEntry("system/var/lib/snapd/desktop/applications/firefox_firefox.desktop",
                       "Type=Application\nName=Firefox\nExec=firefox\nX-SnapInstanceName=firefox\n");
    const std::string settings = f.tree.file("home/u/.config/firefox/prefs", "p");
    // The fake snap waits for the test, so that the window is closed while it runs, then takes
    // the entry away as snapd does.
    const std::string gate = f.tree.path("tools/gate");
    // A FIFO blocks the script's read until the test writes to it, which holds the snap removal
    // while the window is closed.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const std::string tool =
        f.tree.file("tools/slow-snap", "#!/bin/sh\nread line < '" + gate + "'\nrm -f '" + entry + "'\nexit 0\n");
    chmod(tool.c_str(), 0755);
    UninstallerDeps context = f.context;
    // The snap program is replaced only in this copy of the context.
    context.snapProgram = QString::fromStdString(tool);
    auto page = listedPage(context);
    ASSERT_EQ(page->model().lists().shownApps().size(), 1u);
    EXPECT_EQ(page->pageWidget()
                  ->findChild<ListTableView *>()
                  ->model()
                  ->index(0, UninstallTableModel::AppName)
                  .data(Qt::UserRole)
                  .toString(),
              "Snap \u00b7 firefox_firefox");

    uninstallWhenAsked();
    duringRemoval = [&](UninstallProgressWindow &progress) {
        // The path label names the item being removed, with its source in parentheses.
        ASSERT_TRUE(QTest::qWaitFor([&] { return progress.pathLabel()->text() == "Firefox (Snap)"; }, 10000))
            << progress.pathLabel()->text().toStdString();
        // Closing during removal only stops after the current item, so the window stays and has
        // not ended.
        progress.closeWindow();
        EXPECT_TRUE(progress.isVisible()) << "the window stays until the item in hand is done";
        EXPECT_FALSE(progress.isEnded());
        // Writing to the FIFO releases the script, which then removes the entry and exits.
        std::ofstream(gate) << "go\n";
    };
    uninstall(*page, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 10000));
    // The stop leaves the settings file behind, and the message counts it.
    EXPECT_EQ(messages[0], "The uninstall was stopped.\nFirefox: 1 of its files stayed: the uninstall was stopped.\n"
                           "Free up 0.00 MB disk space.");
    EXPECT_TRUE(exists(settings));
}

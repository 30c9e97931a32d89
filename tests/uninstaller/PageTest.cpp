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

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class UninstallPage : public ::testing::Test {
protected:
    UninstallPage() { f.context.clock = clock; }

    // The page once its first listing has ended.
    std::unique_ptr<UninstallerPage> listedPage() { return listedPage(f.context); }
    std::unique_ptr<UninstallerPage> listedPage(const UninstallerDeps &deps)
    {
        auto page = std::make_unique<UninstallerPage>(deps);
        if (page->isScan()) {
            QSignalSpy finished(page.get(), &UninstallerPage::listingFinished);
            EXPECT_TRUE(finished.wait(10000));
        }
        return page;
    }

    // Answers the related-files window with Uninstall and the progress window, once it has
    // ended, with OK.
    void uninstallWhenAsked()
    {
        f.scope.modal->responder = [this](QDialog *dialog) {
            if (auto *window = qobject_cast<RelatedFilesWindow *>(dialog)) {
                window->uninstallButton()->click();
                return int(QDialog::Accepted);
            }
            auto *progress = qobject_cast<UninstallProgressWindow *>(dialog);
            if (!progress)
                return int(QDialog::Rejected);
            if (duringRemoval)
                duringRemoval(*progress);
            if (!QTest::qWaitFor([progress] { return progress->isEnded(); }, 10000))
                return int(QDialog::Rejected);
            messages.push_back(progress->messageLabel()->text());
            progress->okButton()->click();
            return int(QDialog::Accepted);
        };
    }

    // Starts the uninstall of the ticked rows and lets the half second pass.
    void uninstallTicked(UninstallerPage &page)
    {
        QSignalSpy ready(&page, &UninstallerPage::relatedFilesReady);
        page.uninstallButton()->click();
        ASSERT_TRUE(ready.wait(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return clock->pending() == 1; }, 5000));
        clock->advance(RelatedFilesWindow::removeDelayMs);
    }

    UninstallFixture f;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<QString> messages;
    std::function<void(UninstallProgressWindow &)> duringRemoval;
};

} // namespace

TEST_F(UninstallPage, ListsLabelsTicksAndSorts)
{
    f.tree.file("home/u/.local/bin/app", "#!/bin/sh\n");
    for (int i = 0; i < 10; ++i)
        f.desktopEntry("home/u/.local/share/applications/app" + std::to_string(i) + ".desktop",
                       "Type=Application\nName=App " + std::to_string(i) + "\nExec=app\n");
    f.tree.sizedFile("home/u/Applications/Big.app/blob", 5000);
    f.tree.file("home/u/.local/share/gnome-shell/extensions/w@example.org/metadata.json", R"({"name": "W"})");
    auto page = listedPage();

    EXPECT_EQ(page->lists().shownApps().size(), 11u);
    EXPECT_EQ(page->model()->headerData(UninstallTableModel::AppName, Qt::Horizontal, Qt::DisplayRole).toString(),
              "   Applications(Total: 11 items)");
    EXPECT_EQ(page->selectCountLabel()->text(), "Total: 11 Items");
    EXPECT_FALSE(page->uninstallButton()->isButtonEnabled());

    for (int row : {0, 1, 2})
        page->clickButtonAction(nullptr, page->model()->index(row, UninstallTableModel::CheckBox));
    EXPECT_EQ(page->selectAllImage(), "checkbox-halfchecked");
    EXPECT_TRUE(page->uninstallButton()->isButtonEnabled());
    EXPECT_TRUE(page->selectCountLabel()->text().contains("font-weight:bold; color:#333333;\">3</span>/11 Items"))
        << page->selectCountLabel()->text().toStdString();
    page->selectAllBut()->click();
    EXPECT_EQ(page->lists().ticked().size(), 11u);
    EXPECT_EQ(page->selectAllImage(), "checkbox-checked");
    page->selectAllBut()->click();
    EXPECT_TRUE(page->lists().ticked().empty());

    // Sizes come when rows are drawn; the first sort puts the largest first.
    for (int row = 0; row < page->model()->rowCount(); ++row)
        page->model()->index(row, UninstallTableModel::Size).data();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(page->lists().shownApps().begin(), page->lists().shownApps().end(),
                               [](const AppItem &item) { return item->size != "0KB"; });
        },
        10000));
    page->didClickTableColumn(UninstallTableModel::Size);
    EXPECT_EQ(page->lists().shownApps().front()->name, "Big");
    auto *header = static_cast<CustomHeaderCell *>(page->listViewTabel()->horizontalHeader());
    EXPECT_EQ(header->priority(UninstallTableModel::Size), 0);
    EXPECT_FALSE(header->isAscending(UninstallTableModel::Size));
    page->didClickTableColumn(UninstallTableModel::AppName);
    EXPECT_EQ(page->lists().shownApps().front()->name, "App 0");
    EXPECT_EQ(header->priority(UninstallTableModel::Size), 1);
    EXPECT_TRUE(header->isAscending(UninstallTableModel::AppName));

    page->searchBar()->setText("app 1");
    EXPECT_EQ(page->selectCountLabel()->text(), "Total: 1 Item");
    page->typeSegment()->button(1)->click();
    EXPECT_TRUE(page->searchBar()->text().isEmpty());
    ASSERT_EQ(page->lists().shownApps().size(), 1u);
    EXPECT_EQ(page->lists().shownApps()[0]->name, "W");
    EXPECT_EQ(page->model()->index(0, UninstallTableModel::System).data().toString(), "NO");
    EXPECT_EQ(page->model()->headerData(UninstallTableModel::AppName, Qt::Horizontal, Qt::DisplayRole).toString(),
              "   Items(Total: 1 items)");
}

TEST_F(UninstallPage, UninstallsTheTickedApplicationAndItsFiles)
{
    const std::string foo = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    const std::string bar = f.bundle("home/u/Applications/Bar.app", "org.bar", "Bar");
    const std::string prefs = f.tree.file("home/u/.config/org.foo", "p");
    const std::string cache = f.tree.sizedFile("home/u/.cache/Foo/data", 1234567);
    auto page = listedPage();
    ASSERT_EQ(page->lists().shownApps().size(), 2u);
    const auto row = page->lists().shownApps()[0]->path == foo ? 0 : 1;
    page->clickButtonAction(nullptr, page->model()->index(row, UninstallTableModel::CheckBox));

    uninstallWhenAsked();
    uninstallTicked(*page);

    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 10000));
    EXPECT_EQ(messages[0], "Pumicor has successfully removed the selected application(s) and all associated files. "
                           "Free up 1.23 MB disk space.");
    EXPECT_FALSE(exists(foo));
    EXPECT_FALSE(exists(prefs));
    EXPECT_FALSE(exists(f.home(".cache/Foo")));
    EXPECT_TRUE(exists(bar));
    ASSERT_EQ(page->lists().shownApps().size(), 1u);
    EXPECT_EQ(page->lists().shownApps()[0]->path, bar);
    EXPECT_TRUE(page->lists().ticked().empty());
    EXPECT_FALSE(exists(cache));
}

TEST_F(UninstallPage, WhatCouldNotBeRemovedIsToldAndStaysListed)
{
    const std::string foo = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    const std::string prefs = f.tree.file("home/u/.config/org.foo/prefs", "p");
    auto page = listedPage();
    ASSERT_EQ(page->lists().shownApps().size(), 1u);
    // Another folder under the listed name: not what the listing saw, so it is kept. The
    // listed one stays elsewhere, so that its inode number is not reused.
    ASSERT_EQ(std::rename(foo.c_str(), f.home("listed.app").c_str()), 0);
    f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");

    uninstallWhenAsked();
    QSignalSpy ready(page.get(), &UninstallerPage::relatedFilesReady);
    page->oneAppRemove(0);
    ASSERT_TRUE(ready.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return clock->pending() == 1; }, 5000));
    clock->advance(RelatedFilesWindow::removeDelayMs);

    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 10000));
    EXPECT_EQ(messages[0], QString::fromStdString("Foo was not removed: a file could not be removed: " + foo
                                                  + ".\nFree up 0.00 MB disk space."));
    EXPECT_TRUE(exists(foo));
    EXPECT_TRUE(exists(prefs)) << "the files of an application that stays are still its own";
    ASSERT_EQ(page->lists().shownApps().size(), 1u) << "the application stays listed";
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
    RelatedFilesWindow window({{item("A"), item("a1"), item("a2")}, {item("B")}}, f.context);
    RelatedFilesOutlineModel *model = window.model();
    const QModelIndex groupA = model->index(0, 0);
    EXPECT_EQ(model->selectDeletePath().size(), 4u);
    EXPECT_TRUE(window.outlineView()->isExpanded(groupA));
    EXPECT_FALSE(window.outlineView()->isExpanded(model->index(1, 0)));
    EXPECT_TRUE(window.uninstallButton()->isButtonEnabled());
    EXPECT_EQ(model->index(0, RelatedFilesOutlineModel::Size).data().toString(), "3.00 KB");

    window.selectRemoveLanguage(model->index(1, 0, model->index(0, 0)));
    EXPECT_EQ(model->index(0, 0).data(Qt::DecorationRole).toString(), "checkbox-halfchecked");
    window.selectRemoveLanguage(model->index(0, 0)); // some ticked: all
    EXPECT_EQ(model->index(0, 0).data(Qt::DecorationRole).toString(), "checkbox-checked");
    window.selectRemoveLanguage(model->index(0, 0)); // all ticked: none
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
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const std::string tool =
        f.tree.file("tools/slow-snap", "#!/bin/sh\nread line < '" + gate + "'\nrm -f '" + entry + "'\nexit 0\n");
    chmod(tool.c_str(), 0755);
    UninstallerDeps context = f.context;
    context.snapProgram = QString::fromStdString(tool);
    auto page = listedPage(context);
    ASSERT_EQ(page->lists().shownApps().size(), 1u);
    EXPECT_EQ(page->model()->index(0, UninstallTableModel::AppName).data(Qt::UserRole).toString(),
              "Snap \u00b7 firefox_firefox");

    uninstallWhenAsked();
    duringRemoval = [&](UninstallProgressWindow &progress) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return progress.pathLabel()->text() == "Firefox (Snap)"; }, 10000))
            << progress.pathLabel()->text().toStdString();
        progress.closeWindow();
        EXPECT_TRUE(progress.isVisible()) << "the window stays until the item in hand is done";
        EXPECT_FALSE(progress.isEnded());
        std::ofstream(gate) << "go\n";
    };
    page->oneAppRemove(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return clock->pending() == 1; }, 10000));
    clock->advance(RelatedFilesWindow::removeDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 10000));
    EXPECT_EQ(messages[0], "The uninstall was stopped.\nFirefox: 1 of its files stayed: the uninstall was stopped.\n"
                           "Free up 0.00 MB disk space.");
    EXPECT_TRUE(exists(settings));
}

#include "LargeFilesHarness.h"
#include "support/FakeCatalog.h"
#include "support/ManualClock.h"

#include "kit/DeleteConfirmWindow.h"
#include "kit/NewOutlineView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "largefiles/DeletionProgressWindow.h"
#include "largefiles/FileTreeModel.h"
#include "largefiles/HoverImageView.h"
#include "largefiles/LargeFileSelection.h"
#include "largefiles/LargeFilesPage.h"
#include "largefiles/ScanPauseGate.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Page : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness.deps.clock = clock;
        tool = std::make_unique<LargeFilesPage>(harness.deps);
        page = tool->largeFilesWork();
        tool->pageWidget()->show();
    }
    void TearDown() override { tool.reset(); }

    bool onStartPage() const { return page->aLoadView()->isVisible() && !page->listView()->isVisible(); }
    // Moves the clock on a refresh at a time until `done`: the end of a scan is noticed at a
    // refresh, and a deletion starts after a pause.
    bool passUntil(const std::function<bool()> &done)
    {
        return LargeFilesHarness::waitFor([&] {
            clock->advance(LargeFilesWork::refreshMs);
            return done();
        });
    }
    bool scanEnded()
    {
        return passUntil([this] { return !page->isScan() && page->selectLabelView()->isVisible(); });
    }
    QModelIndex indexOf(const std::string &relative, int column = FileTreeModel::CheckBox)
    {
        return page->model()->indexForNode(LargeFilesHarness::find(*page->tree(), relative), column);
    }
    void clickBox(const std::string &relative) { page->clickButtonAction(nullptr, indexOf(relative)); }
    int stateOf(const std::string &relative) { return LargeFilesHarness::find(*page->tree(), relative)->state(); }
    // Confirms the deletion and waits for its progress window to close.
    void answerDialogs()
    {
        harness.services.modal->responder = [](QDialog *dialog) {
            if (auto *confirm = qobject_cast<DeleteConfirmWindow *>(dialog)) {
                confirm->okButton()->click();
                return int(QDialog::Accepted);
            }
            LargeFilesHarness::waitFor([dialog] { return !dialog->isVisible(); });
            return dialog->result();
        };
    }

    // Starts a scan of /mem (a/f, b/g) that waits at the listing of b.
    std::shared_ptr<ReadLatch> startHeldScan()
    {
        catalog = std::make_shared<FakeCatalog>();
        catalog->file("/mem/a/f", 10);
        catalog->file("/mem/b/g", 20);
        auto latch = std::make_shared<ReadLatch>("/mem/b");
        catalog->beforeRead = [latch](const std::string &path) { (*latch)(path); };
        harness.useCatalog(catalog);
        page->viewDragAction("/mem");
        EXPECT_TRUE(latch->waitUntilHeld());
        return latch;
    }

    LargeFilesHarness harness;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeCatalog> catalog;
    std::unique_ptr<LargeFilesPage> tool;
    LargeFilesWork *page = nullptr;
};

} // namespace

TEST_F(Page, ToolIdThreeNeverHoldsNavigation)
{
    EXPECT_EQ(tool->toolId(), 3);
    EXPECT_TRUE(tool->canLeave());
    EXPECT_EQ(tool->pageWidget()->size(), QSize(kToolPageWidth, kToolPageHeight));
    EXPECT_TRUE(onStartPage());
}

TEST_F(Page, EmptyOrMissingFolderStaysOnTheStartPage)
{
    TempTree dir;
    page->viewDragAction(dir.folder("empty"));
    page->viewDragAction(dir.path("missing"));
    EXPECT_TRUE(onStartPage());
    EXPECT_EQ(page->tree(), nullptr);
}

TEST_F(Page, ChosenFolderIsScannedAndTheEndIsNoticedAtARefresh)
{
    TempTree dir;
    dir.sizedFile("big", 300);
    dir.sizedFile("sub/small", 20);
    harness.services.modal->responder = [&dir](QDialog *dialog) {
        static_cast<QFileDialog *>(dialog)->selectFile(QString::fromStdString(dir.root()));
        return int(QDialog::Accepted);
    };
    page->addFileBut()->click();
    EXPECT_EQ(harness.services.modal->openCount, 1);
    ASSERT_FALSE(onStartPage());
    ASSERT_TRUE(LargeFilesHarness::waitFor([this] { return page->selection().getProgress() >= 100; }));
    clock->advance(LargeFilesWork::refreshMs - 1);
    EXPECT_TRUE(page->isScan()) << "until the next refresh";
    clock->advance(1);
    EXPECT_FALSE(page->isScan());
    ASSERT_TRUE(scanEnded());
    EXPECT_FALSE(page->progressBgView()->isVisible());
    EXPECT_EQ(page->selectCountLabel()->text(), "Selected: 0 items");
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(page->model()->index(0, FileTreeModel::Name).data().toString(), "big");
    EXPECT_EQ(page->model()->index(1, FileTreeModel::Name).data().toString(), "sub");
    EXPECT_FALSE(page->model()->index(0, FileTreeModel::Size).data().toString().isEmpty());
    EXPECT_EQ(page->model()->index(0, FileTreeModel::Path).data().toString(), QString::fromStdString(dir.path("big")));
}

TEST_F(Page, ClicksAreIgnoredWhileScanningAndWorkAfterAPause)
{
    auto latch = startHeldScan();
    page->reloadTreeList();
    ASSERT_TRUE(indexOf("a").isValid());

    clickBox("a");
    page->setAllSelectOrNoSelect();
    page->deleteFiles();
    EXPECT_EQ(stateOf("a"), 0);
    EXPECT_EQ(stateOf("b"), 0);
    EXPECT_EQ(harness.services.modal->execCount, 0);

    page->progressLabel()->setText("stale");
    page->pauseButtonAction();
    EXPECT_EQ(page->pauseImageName(), "play_normal");
    EXPECT_TRUE(harness.deps.pause->isScanPause());
    const QString reached = QString::asprintf("%.1f%%", page->selection().getProgress());
    EXPECT_EQ(page->progressLabel()->text(), reached) << "paused shows the progress reached";
    page->progressLabel()->setText("stale");
    page->reloadTreeList();
    EXPECT_EQ(page->progressLabel()->text(), reached) << "and keeps it through the refreshes";
    clickBox("a");
    EXPECT_EQ(stateOf("a"), 1);
    EXPECT_EQ(page->selectAllButSt(), 2);
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(stateOf("b"), 1);
    EXPECT_EQ(page->selectAllButSt(), 1);
    EXPECT_FALSE(page->deleteButton()->isButtonEnabled()) << "Delete waits for the scan to end";
    page->deleteFiles();
    EXPECT_EQ(harness.services.modal->execCount, 0);

    latch->open();
    page->stopScanButtonAction();
    EXPECT_EQ(page->pauseImageName(), "pause_normal");
    EXPECT_FALSE(harness.deps.pause->isScanPause());
    EXPECT_EQ(page->selectCountLabel()->text(), "Selected: 2 items") << "the real count after a stop";
    EXPECT_TRUE(page->deleteButton()->isButtonEnabled());
}

TEST_F(Page, BackDuringAPausedScanEndsItAndTheNextScanStartsFresh)
{
    auto latch = startHeldScan();
    page->pauseButtonAction();
    latch->open();

    page->backButtonAction();
    EXPECT_TRUE(onStartPage());
    EXPECT_FALSE(harness.deps.pause->isScanPause());
    EXPECT_EQ(page->pauseImageName(), "pause_normal");
    EXPECT_EQ(page->model()->rowCount(), 0);

    page->viewDragAction("/mem");
    ASSERT_TRUE(scanEnded());
    EXPECT_EQ(LargeFilesHarness::listing(page->tree()->roots()), (std::vector<std::string>{"b:20", "a:10"}));
}

TEST_F(Page, BundlesAreSingleRowsAndProtectedPathsHaveNoBox)
{
    TempTree dir;
    dir.sizedFile("Tool.app/Contents/x", 5);
    dir.sizedFile("Kit.framework/y", 5);
    dir.sizedFile("plain/z", 5);
    dir.sizedFile("system-file", 1);
    QTemporaryDir resources;
    ASSERT_TRUE(platform::PropertyList::write(resources.path() + "/SystemFile.plist",
                                              QVariantMap{{"0", QString::fromStdString(dir.path("system-file"))}}));
    platform::services().bundle = std::make_shared<FixedBundle>(resources.path(), QString());

    page->viewDragAction(dir.root());
    ASSERT_TRUE(scanEnded());
    EXPECT_FALSE(page->model()->hasChildren(indexOf("Tool.app")));
    EXPECT_FALSE(page->model()->hasChildren(indexOf("Kit.framework")));
    EXPECT_TRUE(page->model()->hasChildren(indexOf("plain")));

    EXPECT_FALSE(indexOf("system-file").data(Qt::DecorationRole).isValid());
    EXPECT_EQ(indexOf("plain").data(Qt::DecorationRole).toString(), "checkbox-unsel");
    clickBox("system-file");
    EXPECT_EQ(stateOf("system-file"), 0);
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(stateOf("system-file"), 1) << "the header box ticks it like any other";
}

TEST_F(Page, ExpandingPassesTheTickDownAndKeepsTheRowOpenAcrossReloads)
{
    TempTree dir;
    dir.sizedFile("folder/one", 5);
    dir.sizedFile("folder/inner/two", 5);
    page->viewDragAction(dir.root());
    ASSERT_TRUE(scanEnded());
    clickBox("folder");
    EXPECT_EQ(stateOf("folder"), 1);
    EXPECT_EQ(stateOf("folder/one"), 0) << "a collapsed folder's rows take the tick when it opens";

    page->outlineView()->expand(indexOf("folder", 0));
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return stateOf("folder/one") == 1; }));
    EXPECT_EQ(stateOf("folder/inner/two"), 1) << "one step below the folder that opened";
    page->reloadTreeList();
    EXPECT_TRUE(page->outlineView()->isExpanded(indexOf("folder", 0)));
    EXPECT_TRUE(indexOf("folder/inner").isValid());
}

TEST_F(Page, DeletingEverythingReturnsToTheStartPageAndSomeKeepsTheList)
{
    TempTree dir;
    dir.sizedFile("a", 30);
    dir.sizedFile("b", 20);
    dir.sizedFile("c", 10);
    answerDialogs();
    page->viewDragAction(dir.root());
    ASSERT_TRUE(scanEnded());

    clickBox("a");
    page->deleteButton()->click();
    ASSERT_TRUE(passUntil(
        [&] { return !fs::exists(dir.path("a")) && page->progressWindow() && !page->progressWindow()->isVisible(); }));
    EXPECT_FALSE(onStartPage());
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(page->selectAllButSt(), 0);
    EXPECT_EQ(page->selectCountLabel()->text(), "Selected: 0 items");

    page->selectAllButton()->click();
    page->deleteFiles();
    ASSERT_TRUE(passUntil([&] { return onStartPage(); }));
    EXPECT_FALSE(fs::exists(dir.path("b")));
    EXPECT_FALSE(fs::exists(dir.path("c")));
}

TEST(ProgressWindow, ClosingStopsTheDeletionAndItsEndStillArrivesOnce)
{
    struct Owner : DeletionProgressWindowDelegate {
        void stopRemove() override { ++stops; }
        void removeEnd() override { ++ends; }
        int stops = 0;
        int ends = 0;
    } owner;
    ServicesScope services;
    DeletionProgressWindow window(std::make_shared<ManualClock>());
    window.setDelegate(&owner);
    window.show();
    window.changeProgressValue(30, "/x/one");
    EXPECT_EQ(window.pathLabel()->text(), "/x/one");
    window.stopButtonAction();
    EXPECT_TRUE(window.isVisible()) << "Stop waits for the deletion's last report";
    EXPECT_FALSE(window.stopButton()->isButtonEnabled()) << "the Stop is seen to be heard";
    EXPECT_EQ(window.titleLabel()->text(), "Stopping…");
    window.closeWindow();
    EXPECT_EQ(owner.stops, 2);
    EXPECT_FALSE(window.isVisible());
    window.changeProgressValue(100, "/x/two");
    window.changeProgressValue(100, "/x/two");
    EXPECT_EQ(owner.ends, 1);
}

TEST(AnimationHoverImage, ShowsTheHoverImageOnlyWhileEnabled)
{
    QPixmap normal(4, 4), hover(4, 4);
    normal.fill(Qt::white);
    hover.fill(Qt::green);
    HoverImageView view;
    view.setNormalImage(normal);
    view.setHoverImage(hover);
    const auto enter = [&view] {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&view, &event);
    };
    const auto leave = [&view] {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &event);
    };
    enter();
    EXPECT_EQ(view.pixmap().cacheKey(), hover.cacheKey());
    leave();
    EXPECT_EQ(view.pixmap().cacheKey(), normal.cacheKey());
    view.setEnabled(false);
    enter();
    EXPECT_EQ(view.pixmap().cacheKey(), normal.cacheKey());
}

/*
 * Tests LargeFilesPage through its widgets: the page is built from harness.deps with a ManualClock
 * and is shown, and its parts are found by object name. Clicks go through real buttons or the box
 * cell's delegate, and the state they lead to is read back from the model, the labels and the
 * FileTreeModel's data roles. The harness's modal responder answers dialogs: a file dialog chooses
 * a folder, the delete question is confirmed, and the progress window is waited on until it hides.
 * DeletionProgressWindow and HoverImageView are also tested on their own, apart from the page.
 */
#include "LargeFilesHarness.h"
#include "support/FakeCatalog.h"
#include "support/ManualClock.h"

#include "kit/CheckButtonCell.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/NewOutlineView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "largefiles/DeletionProgressWindow.h"
#include "largefiles/FileTreeModel.h"
#include "largefiles/HoverImageView.h"
#include "largefiles/LargeFilesPage.h"
#include "largefiles/LargeFilesPageModel.h"
#include "platform/Bundle.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LargeFileCleanerPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes into deps before the page is built, and the page is shown so that
        // isVisible gives real answers for its children.
        harness.deps.clock = clock;
        tool = std::make_unique<LargeFilesPage>(harness.deps);
        tool->pageWidget()->show();
    }
    void TearDown() override { tool.reset(); }

    LargeFilesPageModel &model() const { return tool->model(); }
    template <typename T = QWidget> T *widget(const char *name) const
    {
        // A name that is not found is recorded as a failure, with the name, but null is still
        // returned to the caller.
        T *found = tool->pageWidget()->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    NewOutlineView *outline() const { return tool->pageWidget()->findChild<NewOutlineView *>(); }
    FileTreeModel *rows() const { return static_cast<FileTreeModel *>(outline()->model()); }
    // The start page is the one where the add button shows and the outline is hidden.
    bool onStartPage() const { return widget("add")->isVisible() && !outline()->isVisible(); }
    bool passUntil(const std::function<bool()> &done)
    {
        return LargeFilesHarness::waitFor([&] {
            clock->advance(LargeFilesPageModel::refreshMs);
            return done();
        });
    }
    bool scanEnded()
    {
        return passUntil([this] { return !model().isUnfinished(); });
    }
    // Defaults to the box column; expand and isExpanded take column 0. The index is invalid while
    // the node's row has not yet been loaded into the model.
    QModelIndex indexOf(const std::string &relative, int column = FileTreeModel::CheckBox)
    {
        return rows()->indexForNode(LargeFilesHarness::find(*model().tree(), relative), column);
    }
    int stateOf(const std::string &relative) { return LargeFilesHarness::find(*model().tree(), relative)->state(); }
    // A click on a row's box, as its cell reports it.
    void clickBox(const std::string &relative)
    {
        auto *cell = static_cast<CheckButtonCell *>(outline()->itemDelegateForColumn(FileTreeModel::CheckBox));
        // Goes through the cell's delegate the way a real click on the box is reported, so the
        // test covers the page's handling of that report, not just the model.
        cell->delegate()->clickButtonAction(cell, indexOf(relative));
    }
    // Confirms the deletion and waits for its progress window to close.
    void answerDialogs()
    {
        // Runs for each modal dialog. The delete question is confirmed by clicking OK. Any other
        // dialog, here the progress window, is waited on until it hides, and its own result is
        // returned.
        harness.services.modal->responder = [](QDialog *dialog) {
            if (auto *confirm = qobject_cast<DeleteConfirmWindow *>(dialog)) {
                confirm->okButton()->click();
                return int(QDialog::Accepted);
            }
            LargeFilesHarness::waitFor([dialog] { return !dialog->isVisible(); });
            return dialog->result();
        };
    }

    LargeFilesHarness harness;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<LargeFilesPage> tool;
};

} // namespace

TEST_F(LargeFileCleanerPage, ToolIdThreeNeverHoldsNavigation)
{
    // Tool 3 never blocks leaving the page, and its page has the standard tool size.
    EXPECT_EQ(tool->toolId(), 3);
    EXPECT_TRUE(tool->canLeave());
    EXPECT_EQ(tool->pageWidget()->size(), QSize(kToolPageWidth, kToolPageHeight));
    EXPECT_TRUE(onStartPage());
}

TEST_F(LargeFileCleanerPage, ChosenFolderIsScannedWithItsProgressThenTheSelectionLine)
{
    TempTree dir;
    dir.sizedFile("big", 300);
    dir.sizedFile("sub/small", 20);
    harness.services.modal->responder = [&dir](QDialog *dialog) {
        // The file dialog is answered with the temporary folder's root, as if the user had chosen
        // it.
        static_cast<QFileDialog *>(dialog)->selectFile(QString::fromStdString(dir.root()));
        return int(QDialog::Accepted);
    };
    widget<TextImageButton>("add")->click();
    EXPECT_EQ(harness.services.modal->openCount, 1);
    ASSERT_FALSE(onStartPage());
    EXPECT_EQ(widget<QLabel>("folder")->text(), QString::fromStdString(dir.root()));
    EXPECT_TRUE(widget("progressArea")->isVisible());
    // During a scan the progress area shows; the selection area takes its place once the scan has
    // ended.
    EXPECT_FALSE(widget("selectionArea")->isVisible());
    EXPECT_EQ(widget<QLabel>("progress")->text(), "0%");

    ASSERT_TRUE(scanEnded());
    EXPECT_FALSE(widget("progressArea")->isVisible());
    EXPECT_TRUE(widget("selectionArea")->isVisible());
    EXPECT_EQ(widget<QLabel>("selection")->text(), "Selected: 0 items");
    EXPECT_FALSE(widget<TextImageButton>("delete")->isButtonEnabled());
    ASSERT_EQ(rows()->rowCount(), 2);
    EXPECT_EQ(rows()->index(0, FileTreeModel::Name).data().toString(), "big");
    EXPECT_EQ(rows()->index(1, FileTreeModel::Name).data().toString(), "sub");
    // Only checks that a size is shown, not how it is formatted.
    EXPECT_FALSE(rows()->index(0, FileTreeModel::Size).data().toString().isEmpty());
    EXPECT_EQ(rows()->index(0, FileTreeModel::Path).data().toString(), QString::fromStdString(dir.path("big")));
}

TEST_F(LargeFileCleanerPage, PauseStopAndTheBoxesShowWhatTheModelDecides)
{
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->file("/mem/a/f", 10);
    catalog->file("/mem/b/g", 20);
    auto latch = std::make_shared<ReadLatch>("/mem/b");
    catalog->beforeRead = [latch](const std::string &path) { (*latch)(path); };
    harness.useCatalog(catalog);
    model().choose("/mem");
    ASSERT_TRUE(latch->waitUntilHeld());
    // Loads the rows listed so far, while /mem/b is held, so a's row exists.
    model().refresh();
    ASSERT_TRUE(indexOf("a").isValid());

    auto *pause = widget<PlainImageButton>("pause");
    EXPECT_EQ(pause->toolTip(), "Pause");
    pause->click();
    EXPECT_TRUE(model().isPaused());
    // The same button switches its tooltip between Pause and Resume.
    EXPECT_EQ(pause->toolTip(), "Resume");
    EXPECT_EQ(widget<QLabel>("progress")->text(), model().progressText());

    clickBox("a");
    EXPECT_EQ(stateOf("a"), 1);
    // The box is drawn from the DecorationRole, which gives the image name.
    EXPECT_EQ(indexOf("a").data(Qt::DecorationRole).toString(), "checkbox-checked");
    widget<QPushButton>("selectAll")->click();
    EXPECT_EQ(stateOf("b"), 1);
    // Delete stays disabled while the scan is only paused.
    EXPECT_FALSE(widget<TextImageButton>("delete")->isButtonEnabled());

    latch->open();
    // The latch is opened first, so the stopped scan can end at once.
    widget<PlainImageButton>("stop")->click();
    EXPECT_EQ(pause->toolTip(), "Pause");
    EXPECT_FALSE(widget("progressArea")->isVisible());
    EXPECT_EQ(widget<QLabel>("selection")->text(), "Selected: 2 items");
    EXPECT_TRUE(widget<TextImageButton>("delete")->isButtonEnabled());

    widget<PlainImageButton>("back")->click();
    EXPECT_TRUE(onStartPage());
    // Back empties the list as well as showing the start page.
    EXPECT_EQ(rows()->rowCount(), 0);
}

TEST_F(LargeFileCleanerPage, BundlesAreSingleRowsAndProtectedPathsHaveNoBox)
{
    TempTree dir;
    dir.sizedFile("Tool.app/Contents/x", 5);
    dir.sizedFile("Kit.framework/y", 5);
    dir.sizedFile("plain/z", 5);
    dir.sizedFile("system-file", 1);
    ASSERT_TRUE(harness.protect(dir.path("system-file")));

    model().choose(dir.root());
    ASSERT_TRUE(scanEnded());
    // A .app or .framework folder is a single row with no children, unlike a plain folder.
    EXPECT_FALSE(rows()->hasChildren(indexOf("Tool.app")));
    EXPECT_FALSE(rows()->hasChildren(indexOf("Kit.framework")));
    EXPECT_TRUE(rows()->hasChildren(indexOf("plain")));
    // A protected row has no decoration at all, so no box is drawn.
    EXPECT_FALSE(indexOf("system-file").data(Qt::DecorationRole).isValid());
    EXPECT_EQ(indexOf("plain").data(Qt::DecorationRole).toString(), "checkbox-unsel");
}

TEST_F(LargeFileCleanerPage, ExpandingPassesTheTickDownAndKeepsTheRowOpenAcrossReloads)
{
    TempTree dir;
    dir.sizedFile("folder/one", 5);
    dir.sizedFile("folder/inner/two", 5);
    model().choose(dir.root());
    ASSERT_TRUE(scanEnded());
    clickBox("folder");

    outline()->expand(indexOf("folder", 0));
    // The children of a folder appear in the model after it expands, so the test waits for them
    // before it checks their ticks.
    ASSERT_TRUE(LargeFilesHarness::waitFor([&] { return indexOf("folder/one").isValid(); }));
    EXPECT_EQ(indexOf("folder/one").data(Qt::DecorationRole).toString(), "checkbox-checked");
    // A reload keeps the folder open and its inner rows in place.
    model().refresh();
    EXPECT_TRUE(outline()->isExpanded(indexOf("folder", 0)));
    EXPECT_TRUE(indexOf("folder/inner").isValid());
}

TEST_F(LargeFileCleanerPage, DeletingEverythingReturnsToTheStartPageAndSomeKeepsTheList)
{
    TempTree dir;
    dir.sizedFile("a", 30);
    dir.sizedFile("b", 20);
    dir.sizedFile("c", 10);
    // The responder is set before any deletion starts, so both dialogs are answered.
    answerDialogs();
    model().choose(dir.root());
    ASSERT_TRUE(scanEnded());
    auto *deleteButton = widget<TextImageButton>("delete");

    clickBox("a");
    deleteButton->click();
    auto *window = tool->pageWidget()->findChild<DeletionProgressWindow *>();
    ASSERT_TRUE(passUntil([&] {
        // The progress window may not exist yet when Delete is clicked, so it is looked up again
        // on each poll.
        window = tool->pageWidget()->findChild<DeletionProgressWindow *>();
        return !fs::exists(dir.path("a")) && window && !window->isVisible();
    }));
    EXPECT_FALSE(onStartPage());
    // b and c are left, so the page keeps its list, and every box is unticked.
    EXPECT_EQ(rows()->rowCount(), 2);
    EXPECT_EQ(widget<QLabel>("selection")->text(), "Selected: 0 items");
    EXPECT_FALSE(deleteButton->isButtonEnabled());

    widget<QPushButton>("selectAll")->click();
    deleteButton->click();
    // Deleting every remaining entry brings back the start page.
    ASSERT_TRUE(passUntil([&] { return onStartPage(); }));
    EXPECT_FALSE(fs::exists(dir.path("b")));
    EXPECT_FALSE(fs::exists(dir.path("c")));
}

TEST(ProgressWindow, ClosingStopsTheDeletionAndItsEndStillArrivesOnce)
{
    // Counts the calls the window makes to its owner.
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
    EXPECT_EQ(window.findChild<QLabel *>("path")->text(), "/x/one");
    auto *stop = window.findChild<TextImageButton *>("stop");
    stop->click();
    // A click on Stop only asks for the stop: the window stays open until the final report
    // arrives.
    EXPECT_TRUE(window.isVisible()) << "Stop waits for the deletion's last report";
    EXPECT_FALSE(stop->isButtonEnabled()) << "the Stop is seen to be heard";
    EXPECT_EQ(window.findChild<QLabel *>("title")->text(), "Stopping…");
    window.closeWindow();
    // Stop and then the close each ask to stop, hence the count of 2.
    EXPECT_EQ(owner.stops, 2);
    EXPECT_FALSE(window.isVisible());
    window.changeProgressValue(100, "/x/two");
    // The report of 100 arrives twice, but removeEnd is called only once.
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
    // Comparing cache keys shows that the very pixmap that was set is shown, not a copy drawn from
    // it.
    EXPECT_EQ(view.pixmap().cacheKey(), hover.cacheKey());
    leave();
    EXPECT_EQ(view.pixmap().cacheKey(), normal.cacheKey());
    view.setEnabled(false);
    enter();
    // While disabled, entering the view keeps the normal image.
    EXPECT_EQ(view.pixmap().cacheKey(), normal.cacheKey());
}

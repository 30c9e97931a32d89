/*
 * Checks that the widgets of DuplicateCleanerPage show what DuplicatePageModel decides and pass
 * clicks back to it: the visible page panel, the progress animation and current-file label, the
 * title's rich text, the outline's rows, sorting from the header, box clicks, context menus and
 * the buttons held while deleting. Pages wraps the tool in the same ModelDeps as the model tests
 * and answers every modal dialog with OK, recording the text of each alert in sheets. Widgets are
 * looked up by object name under the page widget, so a lookup fails if those names change. The
 * last two tests render pictures: one compares the review page under light and dark themes, the
 * other saves screenshots only when an environment variable names a folder.
 */
#include "PageModelFixture.h"

#include "duplicates/DuplicateCleanerPage.h"
#include "duplicates/DuplicateOutlineModel.h"
#include "duplicates/ProgressAnimation.h"

#include "kit/AlertWindow.h"
#include "kit/CheckButtonCell.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/NewOutlineView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "platform/WindowShell.h"
#include "support/DarkTheme.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

// What only the widgets show: which page is up, the bar and the file at hand, the title, the
// outline's rows, and that clicks reach the model. What the pages decide is in PageModelTest.

namespace {

using Page = DuplicatePageModel::Page;

// Turns the label's rich text into the plain words it reads as, so tests compare text without the
// markup.
QString plain(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Members are built in order: d, then tool from d.deps, then model and area taken from tool, so
// tool must stay declared before them.
struct Pages {
    ModelDeps d;
    DuplicateCleanerPage tool;
    DuplicatePageModel &model = tool.model();
    QWidget *area = tool.pageWidget();
    QStringList sheets; // the questions and notices shown, each answered with OK

    explicit Pages(bool scripted = true) : tool(d.deps(scripted, true))
    {
        // Every modal dialog is answered at once: a delete confirmation through its OK action, an
        // alert by recording its message and clicking OK; both report Accepted.
        d.services.modal->responder = [this](QDialog *dialog) {
            if (auto *confirm = qobject_cast<DeleteConfirmWindow *>(dialog)) {
                confirm->okButtonAction();
            } else if (auto *alert = qobject_cast<AlertWindow *>(dialog)) {
                sheets.append(alert->message());
                alert->okButton()->click();
            }
            return int(QDialog::Accepted);
        };
    }
    // Finds a named child anywhere under the page widget; a missing name records a failure and
    // returns null.
    template <typename T> T *find(const char *name) const
    {
        T *found = area->findChild<T *>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The panel of the page on display: the one that holds `child`.
    bool shows(const char *child) const { return find<QWidget>(child)->isVisibleTo(area); }
    bool onReview()
    {
        return d.waitFor([&] { return model.page() == Page::Review && model.isSettled(); });
    }
    // Found by type rather than name; null when no animation is under the page.
    ProgressAnimation *animation() const { return area->findChild<ProgressAnimation *>(); }
    NewOutlineView *outline() const { return find<NewOutlineView>("outline"); }
    // Column 0 index of a group row, or of the copy row under it when copy is not negative.
    QModelIndex row(int group, int copy = -1) const
    {
        const QModelIndex groupRow = outline()->model()->index(group, 0);
        return copy < 0 ? groupRow : outline()->model()->index(copy, 0, groupRow);
    }
};

} // namespace

TEST(DuplicatePages, TheProgressPageShowsTheSearchAndStopReachesIt)
{
    Pages p;
    TempTree tree;
    p.area->show();
    EXPECT_TRUE(p.shows("add"));
    p.model.drop(tree.root());
    EXPECT_TRUE(p.shows("stop"));
    EXPECT_FALSE(p.shows("add"));
    // Dropping a folder starts the search at once, so the progress panel and its animation are up
    // before any poll.
    EXPECT_TRUE(p.animation()->isRunning());
    const int w = p.animation()->width();

    p.d.searches[0]->progress = 50;
    p.d.clock->advance(DuplicatePageModel::kPathPoll);
    // The bar slides in from the left: its x is progress * w / 100 - w, so 50 with a width of 200
    // gives -100, an empty bar gives -w and a full one 0.
    EXPECT_EQ(p.animation()->prograssFrame().x(), 50 * w / 100 - w);
    EXPECT_EQ(p.find<QLabel>("currentFile")->text(), "/data/current");

    p.d.searches[0]->progress = 49; // less than shown: the bar stays where it is
    p.d.searches[0]->release();
    ASSERT_TRUE(p.onReview());
    EXPECT_TRUE(p.shows("outline"));
    EXPECT_EQ(p.animation()->prograssFrame().x(), 0) << "the bar shows full at the end";
    EXPECT_EQ(plain(p.find<QLabel>("title")),
              "0 files in " + QFileInfo(QString::fromStdString(tree.root())).fileName() + ", selected 0 file in All.");

    p.find<PlainImageButton>("back")->click();
    EXPECT_TRUE(p.shows("add"));
    p.model.choose(tree.root());
    // A new search resets the bar to -w, even after the last one ended full.
    EXPECT_EQ(p.animation()->prograssFrame().x(), -w) << "a second search starts from an empty bar";
    p.find<TextImageButton>("stop")->click();
    EXPECT_TRUE(p.d.searches[1]->stopped);
    // The page turns to Start only after the model's pause, so the test waits for it rather than
    // checking at once.
    ASSERT_TRUE(p.d.waitFor([&] { return p.model.page() == Page::Start; }));
    EXPECT_TRUE(p.shows("add"));
    EXPECT_FALSE(p.shows("stop"));
}

TEST(DuplicatePages, TheTitleShowsThePathThenTheCountsInBold)
{
    Pages p(false);
    TempTree tree;
    const std::string root = tree.folder("Music, live");
    for (const char *name : {"a.mp3", "b.mp3"})
        tree.file("Music, live/" + std::string(name), std::string(3000, 'm'));
    p.model.choose(root);
    auto *title = p.find<QLabel>("title");
    // During the search the title is the shortened path, with the whole path as its tooltip.
    EXPECT_EQ(title->text(), p.model.pathTitle());
    EXPECT_EQ(title->toolTip(), QString::fromStdString(root));
    ASSERT_TRUE(p.onReview());
    // The folder's own comma must not split the title's parts.
    EXPECT_EQ(plain(title), "2 files in Music, live, selected 0 file in All.") << "a comma in the name is harmless";
    EXPECT_TRUE(title->text().contains("font-weight:bold\">0</span>")) << "the count is bold";

    // tickAll on a group of two ticks one copy, which turns delete on and checks the select-all
    // button.
    p.model.tickAll(true);
    EXPECT_EQ(plain(title), "2 files in Music, live, selected 1 files in All.");
    EXPECT_TRUE(p.find<TextImageButton>("delete")->isButtonEnabled());
    EXPECT_TRUE(p.find<QToolButton>("selectAll")->isChecked());
}

TEST(DuplicatePages, TheOutlineShowsTheModelsRowsAndClicksReachIt)
{
    Pages p(false);
    TempTree tree;
    fixture(tree, {{"a.txt", 2}, {"b.txt", 3}});
    // A fixed size gives the header sections and rows set positions for the clicks below.
    p.area->resize(740, 600);
    p.area->show();
    p.model.choose(tree.root());
    ASSERT_TRUE(p.onReview());
    NewOutlineView *outline = p.outline();
    ASSERT_EQ(outline->model()->rowCount(), 2);
    EXPECT_TRUE(outline->isExpanded(p.row(0))) << "the first group is expanded";
    EXPECT_EQ(outline->model()->rowCount(p.row(1)), 3);

    // Sorting keeps each group's expansion and shows its order in the header.
    auto header = outline->header();
    // Two clicks 5 pixels into the size section: the first sorts ascending, the second descending,
    // which puts b.txt with three copies first.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(DuplicateOutlineModel::FileSize) + 5, header->height() / 2));
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(DuplicateOutlineModel::FileSize) + 5, header->height() / 2));
    EXPECT_EQ(p.model.sortKey(), DuplicatePageModel::SortKey::Size);
    EXPECT_EQ(outline->model()->index(0, DuplicateOutlineModel::NameColumn).data().toString(), "b.txt");
    // b.txt's group was the second row before sorting and is now the first, yet row 1, now a.txt's
    // group, shows as expanded; the expansion the view shows tracks sorting rather than staying
    // with the first group.
    EXPECT_TRUE(outline->isExpanded(p.row(1))) << "expansion follows the group";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // A click on a copy's box ticks it in the model; the row shows it.
    outline->expandAll();
    const QRect box = outline->visualRect(p.row(1, 0));
    // An x of 31 is where the box of a copy row is clicked; only the y comes from the row.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(31, box.center().y()));
    EXPECT_EQ(p.model.tickedCount(), 1u);
    EXPECT_EQ(outline->model()->index(1, DuplicateOutlineModel::AllSelectNum).data().toString(), "1/2");
    p.d.clock->advance(CheckButtonCell::holdMs);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                      QPoint(31, outline->visualRect(p.row(1, 1)).center().y()));
    // Ticking the second copy is ticking the last one, so the model asks; the responder answers
    // OK, the question's text lands in sheets and both copies end ticked.
    EXPECT_EQ(p.sheets, QStringList{"Are you sure you want to delete all the duplicate files?"});
    EXPECT_EQ(outline->model()->index(1, DuplicateOutlineModel::AllSelectNum).data().toString(), "2/2");

    // Real right clicks near the top and the bottom edge of each row: the menu is for the copy
    // under the pointer, and a group row has none.
    struct Case {
        const char *what;
        QModelIndex row;
        bool upper;
        bool menu;
    };
    const Case cases[] = {
        {"group, upper half", p.row(0), true, false},        {"group, lower half", p.row(0), false, false},
        {"first copy, upper half", p.row(0, 0), true, true}, {"first copy, lower half", p.row(0, 0), false, true},
        {"last copy, upper half", p.row(0, 2), true, true},  {"second group's copy", p.row(1, 1), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect rect = outline->visualRect(c.row);
        const QPoint at(rect.center().x(), c.upper ? rect.top() + 2 : rect.bottom() - 2);
        QTest::mouseClick(outline->viewport(), Qt::RightButton, {}, at);
        // The menu is looked up as a child of the outline; for a group row there must be none.
        auto *menu = outline->findChild<QMenu *>();
        ASSERT_EQ(bool(menu), c.menu);
        if (!c.menu)
            continue;
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), "Open");
        EXPECT_EQ(actions[1]->text(), "Reveal in Folder");
        actions[0]->trigger();
        actions[1]->trigger();
        // A copy row's tooltip is its path, so the path the workspace recorded must match it.
        const std::string path = c.row.data(Qt::ToolTipRole).toString().toStdString();
        EXPECT_EQ(p.d.services.workspace->openedPaths().back(), path);
        EXPECT_EQ(p.d.services.workspace->revealed().back(), std::vector<std::string>{path});
        // Waits for the menu to be gone, so the next case cannot find this one.
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !outline->findChild<QMenu *>(); }));
    }
}

TEST(DuplicatePages, NavigationIsHeldWhileDeletingAndFailuresAreShown)
{
    Pages p(false);
    TempTree tree;
    fixture(tree, {{"a.txt", 3}});
    p.model.choose(tree.root());
    ASSERT_TRUE(p.onReview());
    p.model.tickAll(true);
    // One ticked copy is refused by the remover, and hold keeps the remover waiting so the page
    // can be checked mid-deletion.
    p.d.remover.refuse.insert(copyOf(p.model, 0, 1)->nodeData().name);
    p.d.remover.hold = true;
    p.find<TextImageButton>("delete")->click();
    // Once the remover has been entered the deletion is under way and every way off the page is
    // held.
    ASSERT_TRUE(p.d.waitFor([&] { return p.d.remover.entered > 0; }));
    EXPECT_FALSE(p.tool.canLeave());
    EXPECT_FALSE(p.find<PlainImageButton>("back")->isEnabled());
    EXPECT_FALSE(p.find<TextImageButton>("delete")->isButtonEnabled());
    EXPECT_FALSE(p.find<TextImageButton>("add")->isButtonEnabled());
    p.d.remover.hold = false;
    ASSERT_TRUE(p.d.waitFor([&] { return p.tool.canLeave(); }));
    EXPECT_TRUE(p.find<PlainImageButton>("back")->isEnabled());
    // tickAll on three copies ticks two; one is refused, so one is removed and the alert about
    // admin access is shown.
    EXPECT_EQ(p.d.remover.removed.size(), 1u);
    EXPECT_EQ(p.sheets, QStringList{"Some files that require admin access can't be removed!"});
}

// With PUMICOR_SCREENSHOT_DIR set, saves the start, progress and review pages there.
// Copies that share their name and most of their folders: the review still tells them apart,
// and reads the same under a dark desktop theme.
TEST(DuplicatePages, TheReviewReadsTheSameUnderADarkTheme)
{
    TempTree tree;
    // Two files with the same name and contents in two folders under a long folder name, so only a
    // small part of their paths differs.
    const std::string home = tree.folder("home/alice-with-a-long-name");
    for (const char *folder : {"Documents", "Downloads"})
        tree.file("home/alice-with-a-long-name/" + std::string(folder) + "/quarterly-report-v1.docx", "figures");
    // The lambda builds a fresh window and page each time it runs and returns the pictures to
    // compare.
    EXPECT_TRUE(looksTheSameUnderADarkTheme([&home] {
        platform::WindowShell window;
        window.setContentSize(QSize(kToolPageWidth, kToolPageHeight));
        Pages p(false);
        p.area->setParent(window.contentView());
        p.area->show();
        p.model.choose(home);
        EXPECT_TRUE(p.onReview());
        p.outline()->expandAll();
        // Ticks the first copy so the ticked look is in the picture.
        p.model.clickBox(copyOf(p.model, 0, 0));
        std::vector<QImage> pictures{picture(&window)};
        const auto nameCell = [&p](int copy) {
            const QModelIndex index = p.outline()->model()->index(copy, DuplicateOutlineModel::NameColumn, p.row(0));
            return p.outline()->viewport()->grab(p.outline()->visualRect(index)).toImage();
        };
        // The grabbed name cells of the two copies must differ, so the rows tell them apart.
        EXPECT_NE(nameCell(0), nameCell(1)) << "the two copies read differently";
        return pictures;
    }));
}

TEST(DuplicatePages, Screenshots)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    TempTree tree;
    const std::string root = tree.folder("Pictures");
    fixture(tree, {{"holiday.jpg", 3}, {"notes.txt", 2}, {"song.mp3", 4}, {"report.pdf", 2}});
    // Wherever fixture put a file under dirN, it is moved under Pictures/dirN, so the search root
    // is Pictures.
    for (const char *name : {"holiday.jpg", "notes.txt", "song.mp3", "report.pdf", "unique.bin"})
        for (int i = 0; i < 4; ++i)
            if (std::filesystem::exists(tree.path("dir" + std::to_string(i) + "/" + name)))
                std::filesystem::rename(tree.path("dir" + std::to_string(i) + "/" + name),
                                        tree.folder("Pictures/dir" + std::to_string(i)) + "/" + name);
    {
        // A scripted search is kept in its own scope to show the start page and a progress page
        // held at 42 with a file at hand; it is gone before the real search starts.
        Pages p;
        p.area->show();
        p.area->grab().save(dir + "/duplicate-start.png");
        p.model.drop(root);
        p.d.searches[0]->current = root + "/dir1";
        p.d.searches[0]->progress = 42;
        p.d.clock->advance(DuplicatePageModel::kPathPoll);
        // Lets pending painting finish before the grab.
        QTest::qWait(50);
        p.area->grab().save(dir + "/duplicate-progress.png");
    }
    Pages p(false);
    p.area->show();
    p.model.drop(root);
    ASSERT_TRUE(p.onReview());
    p.outline()->expandAll();
    // Two copies of the first group and the third group's box are ticked, so the review shows both
    // ticked copies and a group ticked by its box.
    p.model.clickBox(copyOf(p.model, 0, 0));
    p.model.clickBox(copyOf(p.model, 0, 1));
    p.model.clickBox(groupOf(p.model, 2));
    QTest::qWait(50);
    p.area->grab().save(dir + "/duplicate-review.png");
}

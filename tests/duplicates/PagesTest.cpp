#include "support/FakeCatalog.h"
#include "duplicates/ProgressAnimation.h"
#include "duplicates/DuplicateSearchSession.h"
#include "duplicates/DuplicateOutlineModel.h"
#include "duplicates/DuplicateCleanerPage.h"
#include "duplicates/DuplicateCleanerWork.h"

#include "kit/AlertWindow.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/TextImageButton.h"
#include "kit/PlainImageButton.h"
#include "platform/Run.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"
#include "support/TempTree.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace {

// A search the test drives: it runs until released and reports the progress it is told.
class ScriptedSearch : public DuplicateSearchSession {
public:
    std::atomic<uint64_t> progress{0};
    std::atomic<bool> stopped{false};
    TreeNodePtr result;
    std::atomic<int> resultsAsked{0};
    std::string current = "/data/current";

    void beginSearchAtPath(const std::string &, uint64_t) override
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return open_; });
    }
    uint64_t getProgress() override { return progress; }
    void stopSearch() override { stopped = true; }
    std::string getCurrentSearchFile() override { return current; }
    bool getDuplicateFiles(TreeNodePtr &root) override
    {
        ++resultsAsked;
        root = result;
        return bool(result);
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

QString plain(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

struct Pages {
    ServicesScope services;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DuplicateCleanerPage tool;
    DuplicateCleanerWork *page = tool.cleanerWork();
    std::vector<std::shared_ptr<ScriptedSearch>> searches;

    explicit Pages(bool scripted = true)
    {
        platform::services().clock = clock;
        page->setTiming({.pathPoll = 5, .animationPoll = 5, .stopToStart = 30, .finishToReview = 20, .confirmToDelete = 5});
        if (scripted)
            page->setSearchFactory([this] {
                searches.push_back(std::make_shared<ScriptedSearch>());
                return searches.back();
            });
    }
    ~Pages()
    {
        for (auto &s : searches)
            s->release();
    }
    bool shows(QWidget *w) const { return !w->isHidden(); }
    // Runs the event loop and moves the page's clock on until `condition` holds.
    bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor([&] {
            clock->advance(5);
            return condition();
        }, 5000);
    }
    bool onReview() { return waitFor([&] { return shows(page->detailView()) && page->bSearchFinished(); }); }
    bool onStart() { return waitFor([&] { return shows(page->view()) && page->bSearchFinished(); }); }
    QModelIndex group(int row) const { return page->model()->index(row, 0); }
    QModelIndex copy(int groupRow, int row) const { return page->model()->index(row, 0, group(groupRow)); }
    QString label(int groupRow) const
    {
        return page->model()->index(groupRow, DuplicateOutlineModel::AllSelectNum).data().toString();
    }
    void click(const QModelIndex &index) { page->clickButtonAction(nullptr, index); }
};

// Fixture files: groups of equal files of distinct sizes, plus a unique one.
void fixture(TempTree &tree, const std::vector<std::pair<std::string, int>> &groups)
{
    int size = 100;
    for (auto &[name, copies] : groups) {
        size += 10;
        for (int i = 0; i < copies; ++i)
            tree.file("dir" + std::to_string(i) + "/" + name, std::string(size_t(size), name[0]));
    }
    tree.file("unique.bin", "nothing like it");
}

} // namespace

TEST(DuplicatePages, ProgressStartsAtSixAndNeverGoesBack)
{
    Pages p;
    TempTree tree;
    p.page->viewDragAction(tree.root());
    ASSERT_EQ(p.searches.size(), 1u);
    EXPECT_TRUE(p.shows(p.page->progressageView()));
    EXPECT_FALSE(p.shows(p.page->view()));
    EXPECT_TRUE(p.page->animation()->isPolling());
    const int w = p.page->animation()->width();

    auto &search = *p.searches[0];
    const std::pair<uint64_t, uint64_t> steps[] = {{3, 0}, {5, 0}, {10, 10}, {8, 10}, {50, 50}, {49, 50}};
    for (auto [reported, shown] : steps) {
        search.progress = reported;
        p.page->getPrograss();
        EXPECT_EQ(p.page->progressFloor(), shown) << reported;
    }
    EXPECT_EQ(p.page->animation()->prograssFrame().x(), 50 * w / 100 - w);
    EXPECT_TRUE(p.waitFor([&] { return p.page->nameTextStr()->text() == "/data/current"; }));

    search.release();
    ASSERT_TRUE(p.onReview());
    EXPECT_EQ(p.page->animation()->prograssFrame().x(), 0) << "the bar shows full at the end";
    EXPECT_EQ(plain(p.page->titleLabel()), "0 files in " + QFileInfo(QString::fromStdString(tree.root())).fileName() +
                                               ", selected 0 file in All.");

    // A second scan moves from 6 again.
    p.tool.backButtonAction();
    p.page->viewDragAction(tree.root());
    ASSERT_EQ(p.searches.size(), 2u);
    EXPECT_EQ(p.page->progressFloor(), 0u);
    EXPECT_EQ(p.page->animation()->prograssFrame().x(), -w) << "both bars start empty";
    p.searches[1]->progress = 4;
    p.page->getPrograss();
    EXPECT_EQ(p.page->progressFloor(), 0u);
    p.searches[1]->progress = 6;
    p.page->getPrograss();
    EXPECT_EQ(p.page->progressFloor(), 6u);
}

TEST(DuplicatePages, StopReturnsToTheStartAndALateEndIsIgnored)
{
    Pages p;
    TempTree tree;
    p.page->viewDragAction(tree.root());
    auto search = p.searches.at(0);
    search->result = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    p.page->stopScanBtnClicked();
    EXPECT_TRUE(search->stopped);
    ASSERT_TRUE(p.onStart());
    EXPECT_FALSE(p.shows(p.page->progressageView()));

    search->release();
    ASSERT_TRUE(p.waitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }));
    QCoreApplication::processEvents(); // what the search handed over as it ended arrives now
    EXPECT_EQ(search->resultsAsked, 0) << "the stopped scan's end never reaches the pages";
    EXPECT_TRUE(p.shows(p.page->view()));
    EXPECT_FALSE(p.shows(p.page->detailView()));
    EXPECT_FALSE(p.page->duplicateScaned());
}

TEST(DuplicatePages, DroppedFilesAreIgnoredAndLongPathsShortened)
{
    Pages p;
    TempTree tree;
    p.page->viewDragAction(tree.file("not-a-folder", "x"));
    EXPECT_TRUE(p.searches.empty());

    const std::string folder = tree.folder("abcdefghij/klmnopqrstuvwxyz0123456789");
    p.page->viewDragAction(folder);
    ASSERT_EQ(p.searches.size(), 1u);
    EXPECT_EQ(p.page->titleLabel()->text(), QString::fromStdString(folder).left(25) + "...");
    EXPECT_EQ(p.page->titleLabel()->toolTip(), QString::fromStdString(folder));
    EXPECT_EQ(p.page->searchPath(), folder);
}

TEST(DuplicatePages, EndToEndWithTheRealEngine)
{
    Pages p(false);
    SortedCatalogScope sorted;
    TempTree tree;
    const std::string root = tree.folder("Music, live");
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        tree.file(std::string("Music, live/") + name, std::string(3000, 'm'));
    tree.file("Music, live/unique.mp3", std::string(2000, 'u'));

    p.page->viewDragAction(root);
    ASSERT_TRUE(p.onReview());
    ASSERT_TRUE(p.page->treeData());
    ASSERT_EQ(p.page->treeData()->numberOfChildren(), 1);
    EXPECT_TRUE(p.page->outline()->isExpanded(p.group(0))) << "the first group is expanded";
    EXPECT_EQ(p.page->model()->rowCount(p.group(0)), 3);
    EXPECT_EQ(p.page->model()->index(0, DuplicateOutlineModel::NameColumn).data().toString(), "b.mp3");
    EXPECT_EQ(plain(p.page->titleLabel()), "3 files in Music, live, selected 0 file in All.")
        << "a comma in the folder name does not garble the line";
    EXPECT_FALSE(p.page->removeButton()->isButtonEnabled());
    EXPECT_TRUE(p.tool.isCanClick());

    // The Music segment shows the same group.
    p.page->segmentSelect(3);
    EXPECT_EQ(p.page->treeData()->numberOfChildren(), 1);
    EXPECT_EQ(plain(p.page->titleLabel()), "3 files in Music, selected 0 file in All.");
    p.page->segmentSelect(1);
    EXPECT_EQ(plain(p.page->titleLabel()), "0 files in Documents, selected 0 file in All.");
}

namespace {

// One tick scenario: a tree of groups with these numbers of copies, the clicks made, how
// the confirmation sheet is answered, and what the outline shows afterwards.
struct TickCase {
    const char *name;
    std::vector<int> groups;
    std::function<void(Pages &)> clicks;
    bool confirm;
    std::vector<QString> labels;
    size_t ticked;
    const char *header; // "unsel", "half", "checked"
    int sheets;
};

void runTickCase(const TickCase &c)
{
    Pages p(false);
    SortedCatalogScope sorted;
    TempTree tree;
    std::vector<std::pair<std::string, int>> groups;
    for (size_t g = 0; g < c.groups.size(); ++g)
        groups.push_back({std::string(1, char('a' + g)) + ".txt", c.groups[g]});
    fixture(tree, groups);
    p.services.modal->responder = [&](QDialog *dialog) {
        auto *alert = qobject_cast<AlertWindow *>(dialog);
        if (alert)
            (c.confirm ? alert->okButton() : alert->cancelButton())->click();
        return alert ? alert->result() : 0;
    };
    p.page->viewDragAction(tree.root());
    ASSERT_TRUE(p.onReview()) << c.name;
    ASSERT_EQ(p.page->treeData()->numberOfChildren(), int(c.groups.size())) << c.name;

    c.clicks(p);
    std::vector<QString> labels;
    for (int g = 0; g < int(c.groups.size()); ++g)
        labels.push_back(p.label(g));
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(p.page->selection().allSelectNumArr().size(), c.ticked) << c.name;
    EXPECT_EQ(p.page->removeButton()->isButtonEnabled(), c.ticked > 0) << c.name;
    EXPECT_EQ(p.services.modal->openCount, c.sheets) << c.name;
    const auto state = DuplicateSelection::headerState(p.page->treeData());
    const char *header = state == DuplicateSelection::HeaderState::Off ? "unsel"
                         : state == DuplicateSelection::HeaderState::Checked ? "checked" : "half";
    EXPECT_STREQ(header, c.header) << c.name;
    EXPECT_EQ(p.page->headerButton()->isChecked(), state != DuplicateSelection::HeaderState::Off) << c.name;

    const size_t copies = std::accumulate(c.groups.begin(), c.groups.end(), size_t(0));
    const QString folder = QFileInfo(QString::fromStdString(tree.root())).fileName();
    EXPECT_EQ(plain(p.page->titleLabel()), QStringLiteral("%1 files in %2, selected %3 %4 in All.")
                                               .arg(copies).arg(folder).arg(c.ticked).arg(c.ticked ? "files" : "file"))
        << c.name;
    EXPECT_TRUE(p.page->titleLabel()->text().contains(QStringLiteral("font-weight:bold\">%1</span>").arg(c.ticked)))
        << c.name << " the count is bold";
}

} // namespace

TEST(DuplicatePages, TickRules)
{
    const TickCase cases[] = {
        {"first of two", {2}, [](Pages &p) { p.click(p.copy(0, 0)); }, false, {"1/2"}, 1, "half", 0},
        {"last of two, cancelled", {2}, [](Pages &p) { p.click(p.copy(0, 0)); p.click(p.copy(0, 1)); },
         false, {"1/2"}, 1, "half", 1},
        {"last of two, confirmed", {2}, [](Pages &p) { p.click(p.copy(0, 0)); p.click(p.copy(0, 1)); },
         true, {"2/2"}, 2, "checked", 1},
        {"untick again", {2}, [](Pages &p) { p.click(p.copy(0, 1)); p.click(p.copy(0, 1)); }, true,
         {"0/2"}, 0, "unsel", 0},
        {"group box of four", {4}, [](Pages &p) { p.click(p.group(0)); }, true, {"3/4"}, 3, "half", 0},
        {"group box twice", {4}, [](Pages &p) { p.click(p.group(0)); p.click(p.group(0)); }, true,
         {"0/4"}, 0, "unsel", 0},
        {"header on", {2, 4}, [](Pages &p) { p.page->headerButton()->click(); }, true, {"1/2", "3/4"}, 4,
         "half", 0},
        {"header on and off", {2, 4}, [](Pages &p) { p.page->headerButton()->click(); p.page->headerButton()->click(); },
         true, {"0/2", "0/4"}, 0, "unsel", 0},
        {"one group full, one empty", {2, 4},
         [](Pages &p) { p.click(p.copy(0, 0)); p.click(p.copy(0, 1)); }, true, {"2/2", "0/4"}, 2, "half", 1},
        {"copy, then group box twice", {4}, [](Pages &p) { p.click(p.copy(0, 2)); p.click(p.group(0)); p.click(p.group(0)); },
         true, {"3/4"}, 3, "half", 0},
    };
    for (const TickCase &c : cases)
        runTickCase(c);
}

TEST(DuplicatePages, SortingAndTheContextMenu)
{
    Pages p(false);
    SortedCatalogScope sorted;
    TempTree tree;
    fixture(tree, {{"a.txt", 2}, {"b.txt", 3}});
    ASSERT_TRUE((p.page->viewDragAction(tree.root()), p.onReview()));
    auto names = [&] {
        std::vector<QString> out;
        for (int row = 0; row < p.page->model()->rowCount(); ++row)
            out.push_back(p.page->model()->index(row, DuplicateOutlineModel::NameColumn).data().toString());
        return out;
    };
    p.page->outlineDidClickTableColumn(DuplicateOutlineModel::FileSize);
    EXPECT_EQ(names(), (std::vector<QString>{"a.txt", "b.txt"}));
    EXPECT_EQ(p.page->outline()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(p.page->outline()->isExpanded(p.group(0))) << "expansion follows the group";
    p.page->outlineDidClickTableColumn(DuplicateOutlineModel::FileSize);
    EXPECT_EQ(names(), (std::vector<QString>{"b.txt", "a.txt"}));
    EXPECT_EQ(p.page->outline()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(p.page->outline()->isExpanded(p.group(1)));
    p.page->outlineDidClickTableColumn(DuplicateOutlineModel::AllSelectNum);
    EXPECT_EQ(names(), (std::vector<QString>{"b.txt", "a.txt"})) << "that column sorts nothing";

    p.tool.getView()->resize(740, 600);
    p.page->outline()->expandAll();
    p.page->outline()->show();
    // Real right clicks on the viewport, near the top and the bottom edge of each row: the
    // menu is for the copy under the pointer, and a group row has none.
    struct Case {
        const char *what;
        QModelIndex row;
        bool upper;
        bool menu;
    };
    const Case cases[] = {
        {"group, upper half", p.group(0), true, false},    {"group, lower half", p.group(0), false, false},
        {"first copy, upper half", p.copy(0, 0), true, true}, {"first copy, lower half", p.copy(0, 0), false, true},
        {"last copy, upper half", p.copy(0, 1), true, true},  {"second group's copy", p.copy(1, 1), true, true},
    };
    QWidget *viewport = p.page->outline()->viewport();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect rect = p.page->outline()->visualRect(c.row);
        const QPoint at(rect.center().x(), c.upper ? rect.top() + 2 : rect.bottom() - 2);
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        ASSERT_EQ(bool(p.page->contextMenu()), c.menu);
        if (!c.menu)
            continue;
        const auto actions = p.page->contextMenu()->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), "Open");
        EXPECT_EQ(actions[1]->text(), "Reveal in Folder");
        actions[0]->trigger();
        actions[1]->trigger();
        const std::string path = p.page->model()->nodeAt(c.row)->nodeData().name;
        EXPECT_EQ(p.services.workspace->openedPaths().back(), path);
        EXPECT_EQ(p.services.workspace->revealed().back(), std::vector<std::string>{path});
        p.page->contextMenu()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.page->contextMenu(); }));
    }
}

// With PUMICOR_SCREENSHOT_DIR set, saves the start, progress and review pages there.
TEST(DuplicatePages, Screenshots)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    TempTree tree;
    const std::string root = tree.folder("Pictures");
    fixture(tree, {{"holiday.jpg", 3}, {"notes.txt", 2}, {"song.mp3", 4}, {"report.pdf", 2}});
    for (const char *name : {"holiday.jpg", "notes.txt", "song.mp3", "report.pdf", "unique.bin"})
        for (int i = 0; i < 4; ++i)
            if (std::filesystem::exists(tree.path("dir" + std::to_string(i) + "/" + name)))
                std::filesystem::rename(tree.path("dir" + std::to_string(i) + "/" + name),
                                        tree.folder("Pictures/dir" + std::to_string(i)) + "/" + name);
    {
        Pages p;
        QWidget *area = p.tool.getView();
        area->show();
        area->grab().save(dir + "/duplicate-start.png");
        p.page->viewDragAction(root);
        p.searches[0]->current = root + "/dir1";
        p.searches[0]->progress = 42;
        p.page->getPrograss();
        QTest::qWait(50);
        area->grab().save(dir + "/duplicate-progress.png");
    }
    Pages p(false);
    SortedCatalogScope sorted;
    QWidget *area = p.tool.getView();
    area->show();
    p.page->viewDragAction(root);
    ASSERT_TRUE(p.onReview());
    p.page->outline()->expandAll();
    p.click(p.copy(0, 0));
    p.click(p.copy(0, 1));
    p.click(p.group(2));
    QTest::qWait(50);
    area->grab().save(dir + "/duplicate-review.png");
}

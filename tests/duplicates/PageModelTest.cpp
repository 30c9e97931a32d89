/*
 * Drives DuplicatePageModel through its pages and phases and checks what it reports, with no
 * widgets involved. Each test builds a Model whose ModelDeps supply either scripted searches the
 * test ends by hand or the real engine, a fake clock whose advance fires the model's polls and
 * pauses, and services that record what they are asked. The tests keep the model's order of calls:
 * choose or drop a folder, let polls and the search's end carry it to Review, then tick, sort,
 * open, stop or go back. The table of tick cases fixes the rules for copy boxes, group boxes and
 * the header, including when the model asks before ticking every copy of a group.
 */
#include "PageModelFixture.h"

#include "platform/Run.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Page = DuplicatePageModel::Page;
using Phase = DuplicatePageModel::Phase;

// Holds the dependencies next to the model they feed; d is declared first, so it is constructed
// before model is built from d.deps.
struct Model {
    ModelDeps d;
    DuplicatePageModel model;

    // With scripted true the searches wait in d.searches for the test to set their progress and
    // release them; with false the real engine searches the temporary tree.
    explicit Model(bool scripted = true) : model(d.deps(scripted, true)) {}
    // Waits for the review page with the model settled and returns what waitFor returns, so
    // callers wrap it in ASSERT_TRUE.
    bool onReview()
    {
        return d.waitFor([&] { return model.page() == Page::Review && model.isSettled(); });
    }
    // The last component of the path, which filesPart names after the count; a root ending in
    // /Music gives Music.
    QString folderName(const std::string &path) const { return QFileInfo(QString::fromStdString(path)).fileName(); }
};

} // namespace

TEST(DuplicatePageModel, ProgressStartsAtSixAndNeverGoesBackAndPollsStopAtTheEnd)
{
    Model m;
    TempTree tree;
    m.model.drop(tree.root());
    ASSERT_EQ(m.d.searches.size(), 1u);
    EXPECT_EQ(m.model.page(), Page::Progress);
    EXPECT_EQ(m.model.phase(), Phase::Searching);

    auto &search = *m.d.searches[0];
    // Each pair is the progress the search reports and what the model then shows: 3 and 5 stay
    // below six and show 0, 10 shows, 8 after 10 still shows 10, and 49 after 50 keeps 50.
    const std::pair<uint64_t, uint64_t> steps[] = {{3, 0}, {5, 0}, {10, 10}, {8, 10}, {50, 50}, {49, 50}};
    for (auto [reported, shown] : steps) {
        search.progress = reported;
        // One progress poll on the fake clock lets the model read the value just set.
        m.d.clock->advance(DuplicatePageModel::kProgressPoll);
        EXPECT_EQ(m.model.progress(), shown) << reported;
    }
    // The path poll runs on its own period; the scripted search reports /data/current as the file
    // at hand.
    m.d.clock->advance(DuplicatePageModel::kPathPoll);
    EXPECT_EQ(m.model.currentFile(), "/data/current");

    // Releasing lets the scripted search end with no groups, so the review shows 0 files and
    // nothing ticked.
    search.release();
    ASSERT_TRUE(m.onReview());
    EXPECT_EQ(m.model.phase(), Phase::Done);
    EXPECT_EQ(m.model.filesPart(), "0 files in " + m.folderName(tree.root()));
    EXPECT_EQ(m.model.tickedCount(), 0u);
    // pending counts timers still queued on the fake clock; none may be left once the search has
    // ended.
    EXPECT_EQ(m.d.clock->pending(), 0u) << "no poll after the search";

    // A second search moves from 6 again, with one poll of each kind.
    m.model.goBack();
    EXPECT_EQ(m.model.page(), Page::Start);
    // Choosing twice starts two more searches, the third and fourth in all; the polls of the first
    // of them are dropped, so only one of each kind stays queued.
    m.model.choose(tree.root());
    m.model.choose(tree.root());
    ASSERT_EQ(m.d.searches.size(), 3u);
    EXPECT_EQ(m.d.clock->pending(), 2u) << "a new search replaces the polls of the one before";
    EXPECT_EQ(m.model.progress(), 0u);
    // 4 is still below six and shows 0, then 6 shows, so the 50 of the earlier search was not
    // carried over.
    m.d.searches[2]->progress = 4;
    m.d.clock->advance(DuplicatePageModel::kProgressPoll);
    EXPECT_EQ(m.model.progress(), 0u);
    m.d.searches[2]->progress = 6;
    m.d.clock->advance(DuplicatePageModel::kProgressPoll);
    EXPECT_EQ(m.model.progress(), 6u);
}

TEST(DuplicatePageModel, StopReturnsToTheStartAndALateEndIsIgnored)
{
    Model m;
    TempTree tree;
    m.model.choose(tree.root());
    auto search = m.d.searches.at(0);
    // The search already has a result when it is stopped, so its later end would hand that result
    // over if the model did not drop it.
    search->result = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    m.model.stopSearch();
    EXPECT_TRUE(search->stopped);
    EXPECT_EQ(m.model.phase(), Phase::Stopping);
    // One unit short of kStopToStart the progress page is still up; the last unit turns it to
    // Start.
    m.d.clock->advance(DuplicatePageModel::kStopToStart - 1);
    EXPECT_EQ(m.model.page(), Page::Progress) << "the page turns after a pause";
    m.d.clock->advance(1);
    EXPECT_EQ(m.model.page(), Page::Start);
    EXPECT_EQ(m.model.phase(), Phase::Idle);
    EXPECT_TRUE(m.model.isSettled());

    search->release();
    // Waits until every platform::Run task has ended, with no wait inside each check.
    ASSERT_TRUE(m.d.waitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }));
    QCoreApplication::processEvents(); // what the search handed over as it ended arrives now
    // resultsAsked stays 0: the model never asked the stopped search for its groups, and no tree
    // is set.
    EXPECT_EQ(search->resultsAsked, 0) << "the stopped search's end never reaches the pages";
    EXPECT_EQ(m.model.page(), Page::Start);
    EXPECT_FALSE(m.model.tree());

    // A search started within the pause keeps its progress page.
    m.model.choose(tree.root());
    m.model.stopSearch();
    m.model.choose(tree.root());
    m.d.clock->advance(DuplicatePageModel::kStopToStart);
    EXPECT_EQ(m.model.page(), Page::Progress);
    EXPECT_EQ(m.model.phase(), Phase::Searching);
}

TEST(DuplicatePageModel, DroppedFilesAreIgnoredAndLongPathsShortened)
{
    Model m;
    TempTree tree;
    // A plain file is not a folder, so no search starts.
    m.model.drop(tree.file("not-a-folder", "x"));
    EXPECT_TRUE(m.d.searches.empty());

    const std::string folder = tree.folder("abcdefghij/klmnopqrstuvwxyz0123456789");
    m.model.drop(folder);
    ASSERT_EQ(m.d.searches.size(), 1u);
    // The path here is longer than 25 characters, so the title keeps its first 25 and adds an
    // ellipsis, while the tooltip and searchPath keep the whole path.
    EXPECT_EQ(m.model.pathTitle(), QString::fromStdString(folder).left(25) + "...");
    EXPECT_EQ(m.model.pathTip(), QString::fromStdString(folder));
    EXPECT_EQ(m.model.searchPath(), folder);
    // While searching the title shows the path, not the counts.
    EXPECT_FALSE(m.model.showsCounts());
}

TEST(DuplicatePageModel, EndToEndWithTheRealEngine)
{
    Model m(false);
    TempTree tree;
    // Three 3000-byte files with the same contents and one 2000-byte file of other contents, so
    // the engine finds one group of three.
    const std::string root = tree.folder("Music, live");
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        tree.file(std::string("Music, live/") + name, std::string(3000, 'm'));
    tree.file("Music, live/unique.mp3", std::string(2000, 'u'));

    m.model.choose(root);
    ASSERT_TRUE(m.onReview());
    ASSERT_TRUE(m.model.tree());
    ASSERT_EQ(m.model.tree()->numberOfChildren(), 1);
    EXPECT_EQ(groupOf(m.model, 0)->numberOfChildren(), 3);
    EXPECT_EQ(groupOf(m.model, 0)->nodeData().shownName(), "b.mp3");
    EXPECT_EQ(m.model.filesPart(), "3 files in Music, live");
    // Nothing is ticked after the search, so delete stays off.
    EXPECT_FALSE(m.model.canDelete());
    EXPECT_FALSE(m.model.isDeleting());

    // The Music segment shows the same group.
    m.model.selectSegment(3);
    EXPECT_EQ(m.model.tree()->numberOfChildren(), 1);
    EXPECT_EQ(m.model.filesPart(), "3 files in Music");
    m.model.selectSegment(1);
    // Segment 1 has no groups, so the count drops to 0 and the part names Documents.
    EXPECT_EQ(m.model.filesPart(), "0 files in Documents");
}

namespace {

// One tick scenario: a tree of groups with these numbers of copies, the clicks made, how
// the question is answered, and what the outline shows afterwards.
struct TickCase {
    const char *name;
    // Copies per group; group g is made of files named a.txt, b.txt and on, with that many copies
    // each.
    std::vector<int> groups;
    std::function<void(DuplicatePageModel &)> clicks;
    // Whether the handler of askTickEveryCopy confirms; when false the question is left
    // unanswered.
    bool confirm;
    // One ticked/total label per group, in row order, such as 1/2.
    std::vector<QString> labels;
    size_t ticked;
    DuplicateSelection::HeaderState header;
    // How many times the model asks before ticking the last unticked copy of a group.
    int questions;
};

// A negative copy clicks the group's own box; otherwise the box of that copy within the group.
void click(DuplicatePageModel &m, int group, int copy = -1)
{
    m.clickBox(copy < 0 ? groupOf(m, group) : copyOf(m, group, copy));
}

// Builds a real search over fixture files, counts each question and confirms it at once when the
// case says so, runs the clicks, then checks the labels, the ticked total, canDelete, the
// questions, the header and the files part.
void runTickCase(const TickCase &c)
{
    Model m(false);
    TempTree tree;
    std::vector<std::pair<std::string, int>> groups;
    for (size_t g = 0; g < c.groups.size(); ++g)
        groups.push_back({std::string(1, char('a' + g)) + ".txt", c.groups[g]});
    fixture(tree, groups);
    int questions = 0;
    QObject::connect(&m.model, &DuplicatePageModel::askTickEveryCopy, [&](const TreeNodePtr &copy) {
        ++questions;
        // Confirming ticks the copy the question was about; without it that copy stays unticked,
        // as in "last of two, cancelled".
        if (c.confirm)
            m.model.confirmTickEveryCopy(copy);
    });
    m.model.choose(tree.root());
    ASSERT_TRUE(m.onReview()) << c.name;
    ASSERT_EQ(m.model.tree()->numberOfChildren(), int(c.groups.size())) << c.name;

    c.clicks(m.model);
    std::vector<QString> labels;
    for (int g = 0; g < int(c.groups.size()); ++g)
        labels.push_back(QStringLiteral("%1/%2")
                             .arg(DuplicateSelection::tickedCopies(*groupOf(m.model, g)))
                             .arg(groupOf(m.model, g)->numberOfChildren()));
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(m.model.tickedCount(), c.ticked) << c.name;
    EXPECT_EQ(m.model.canDelete(), c.ticked > 0) << c.name;
    EXPECT_EQ(questions, c.questions) << c.name;
    EXPECT_EQ(m.model.headerState(), c.header) << c.name;
    // filesPart counts every copy of every group: groups {2, 4} give 6 files.
    const size_t copies = std::accumulate(c.groups.begin(), c.groups.end(), size_t(0));
    EXPECT_EQ(m.model.filesPart(), QStringLiteral("%1 files in %2").arg(copies).arg(m.folderName(tree.root())))
        << c.name;
}

} // namespace

TEST(DuplicatePageModel, TickRules)
{
    using H = DuplicateSelection::HeaderState;
    using M = DuplicatePageModel;
    // What the cases fix: the last unticked copy asks first; a group box on a group with nothing
    // ticked ticks all but one copy (4 gives 3/4) and on a group with any tick clears it, so copy,
    // group, group ends at 3/4; the header does the same to every group and is Checked only when
    // all copies are ticked; the tree's own node and null change nothing.
    const TickCase cases[] = {
        {"first of two", {2}, [](M &m) { click(m, 0, 0); }, false, {"1/2"}, 1, H::Half, 0},
        {"last of two, cancelled",
         {2},
         [](M &m) {
             click(m, 0, 0);
             click(m, 0, 1);
         },
         false,
         {"1/2"},
         1,
         H::Half,
         1},
        {"last of two, confirmed",
         {2},
         [](M &m) {
             click(m, 0, 0);
             click(m, 0, 1);
         },
         true,
         {"2/2"},
         2,
         H::Checked,
         1},
        {"untick again",
         {2},
         [](M &m) {
             click(m, 0, 1);
             click(m, 0, 1);
         },
         true,
         {"0/2"},
         0,
         H::Off,
         0},
        {"group box of four", {4}, [](M &m) { click(m, 0); }, true, {"3/4"}, 3, H::Half, 0},
        {"group box twice",
         {4},
         [](M &m) {
             click(m, 0);
             click(m, 0);
         },
         true,
         {"0/4"},
         0,
         H::Off,
         0},
        {"header on", {2, 4}, [](M &m) { m.tickAll(true); }, true, {"1/2", "3/4"}, 4, H::Half, 0},
        {"header on and off",
         {2, 4},
         [](M &m) {
             m.tickAll(true);
             m.tickAll(false);
         },
         true,
         {"0/2", "0/4"},
         0,
         H::Off,
         0},
        {"one group full, one empty",
         {2, 4},
         [](M &m) {
             click(m, 0, 0);
             click(m, 0, 1);
         },
         true,
         {"2/2", "0/4"},
         2,
         H::Half,
         1},
        {"copy, then group box twice",
         {4},
         [](M &m) {
             click(m, 0, 2);
             click(m, 0);
             click(m, 0);
         },
         true,
         {"3/4"},
         3,
         H::Half,
         0},
        {"the tree's own node",
         {2},
         [](M &m) {
             m.clickBox(m.tree().get());
             m.clickBox(nullptr);
         },
         true,
         {"0/2"},
         0,
         H::Off,
         0},
    };
    for (const TickCase &c : cases)
        runTickCase(c);
}

TEST(DuplicatePageModel, SortingAndWhatTheMenuOpens)
{
    Model m(false);
    TempTree tree;
    fixture(tree, {{"a.txt", 2}, {"b.txt", 3}});
    m.model.choose(tree.root());
    ASSERT_TRUE(m.onReview());
    auto names = [&] {
        std::vector<QString> out;
        for (int row = 0; row < m.model.tree()->numberOfChildren(); ++row)
            out.push_back(groupOf(m.model, row)->nodeData().shownName());
        return out;
    };
    using Key = DuplicatePageModel::SortKey;
    // The first Size click sorts ascending, putting a.txt with fewer copies first, and a second
    // click reverses it; None keeps the order and shows no key; Name sorts ascending.
    const struct {
        Key click;
        std::vector<QString> names;
        Key shown;
        bool descending;
    } steps[] = {
        {Key::Size, {"a.txt", "b.txt"}, Key::Size, false},
        {Key::Size, {"b.txt", "a.txt"}, Key::Size, true},
        {Key::None, {"b.txt", "a.txt"}, Key::None, false}, // that column sorts nothing
        {Key::Name, {"a.txt", "b.txt"}, Key::Name, false},
    };
    for (const auto &step : steps) {
        m.model.sortBy(step.click);
        EXPECT_EQ(names(), step.names);
        EXPECT_EQ(m.model.sortKey(), step.shown);
        EXPECT_EQ(m.model.sortDescending(), step.descending);
    }

    // Groups and null give no path; a copy's menu path is its name, which holds the copy's full
    // path.
    EXPECT_FALSE(m.model.menuPath(groupOf(m.model, 0))) << "a group has no menu";
    EXPECT_FALSE(m.model.menuPath(nullptr));
    const std::string copy = copyOf(m.model, 1, 1)->nodeData().name;
    EXPECT_EQ(m.model.menuPath(copyOf(m.model, 1, 1)), copy);
    // Open and reveal pass the path on to the workspace service, which records each call.
    m.model.open(copy);
    m.model.reveal(copy);
    EXPECT_EQ(m.d.services.workspace->openedPaths().back(), copy);
    EXPECT_EQ(m.d.services.workspace->revealed().back(), std::vector<std::string>{copy});
}

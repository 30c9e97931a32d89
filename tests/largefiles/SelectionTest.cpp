/*
 * Tests the controller's tick-box logic on a fixed six-file tree scanned from a fake catalog. It
 * covers ticking down into children, working out a folder's state from its children, the header's
 * state and count, the order and progress of deletion, and revealing an entry. States are 0 for
 * unticked, 1 for ticked and 2 for partly ticked. The header is the last pair of state and count
 * that the delegate recorded. The click helper calls the controller in the same order a box click
 * does: first the downward step, then the upward one.
 */
#include "LargeFilesHarness.h"
#include "platform/Run.h"
#include "support/FakeCatalog.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// /mem: big/ (sub/ (deep), f1, f2), flat/ (g1, g2), solo
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto catalog = std::make_shared<FakeCatalog>();
        catalog->file("/mem/big/sub/deep", 500);
        catalog->file("/mem/big/f1", 200);
        catalog->file("/mem/big/f2", 100);
        catalog->file("/mem/flat/g1", 60);
        catalog->file("/mem/flat/g2", 40);
        catalog->file("/mem/solo", 10);
        harness.useCatalog(catalog);
        tree = harness.scan("/mem");
    }

    // Looks up a node by its path relative to the scanned root; a failed lookup is reported with
    // the path that was asked for.
    FileNode &at(const std::string &relative)
    {
        FileNode *node = LargeFilesHarness::find(*tree, relative);
        EXPECT_TRUE(node) << relative;
        return *node;
    }

    // The pair is the header's state and its count; the controller must have reported at least
    // once before this is called.
    std::pair<int, int> header() const { return harness.delegate.headers.back(); }

    // Ticks a node as a click in its box does.
    void click(const std::string &relative)
    {
        FileNode &node = at(relative);
        // Only a ticked node becomes unticked, so a partly ticked folder (2) becomes ticked (1).
        node.setState(node.state() == 1 ? 0 : 1);
        // Only an expanded node passes its new state down, matching the downward step that stops
        // at collapsed folders.
        if (node.isExpand())
            harness.controller.changeSelectWithNode(node, node.state() == 1);
        // The parents are worked out after the children, so they see the children's new states.
        harness.controller.changeFatherNodeSelectStateWithFileNode(node);
    }

    // Paths given to the fake remover, in the order it was called.
    std::vector<std::string> removed;
    LargeFilesHarness harness;
    std::shared_ptr<FileTree> tree;
};

} // namespace

TEST_F(Selection, DownwardStepStopsAtCollapsedFolders)
{
    // big starts collapsed: its direct children take its state, but nothing inside sub is reached.
    harness.controller.changeSelectWithNode(at("big"), true);
    EXPECT_EQ(at("big/sub").state(), 1);
    EXPECT_EQ(at("big/f1").state(), 1);
    EXPECT_EQ(at("big/sub/deep").state(), 0) << "big is collapsed";

    at("big").setIsExpand(true);
    harness.controller.changeSelectWithNode(at("big"), false);
    EXPECT_EQ(at("big/sub").state(), 0);
    EXPECT_EQ(at("big/sub/deep").state(), 0);
    at("big/sub/deep").setState(1);
    harness.controller.changeSelectWithNode(at("big"), true);
    EXPECT_EQ(at("big/sub/deep").state(), 1) << "sub is reached through the expanded big";
    // Only big among the three top-level entries is ticked, so the header is partly ticked (2)
    // with a count of 1.
    EXPECT_EQ(header(), std::make_pair(2, 1));
    EXPECT_GT(harness.delegate.reloads, 0);
}

TEST_F(Selection, UpwardStepNeverTicksAFolderThatHoldsAFolder)
{
    click("flat/g1");
    // One of flat's two files ticked leaves flat partly ticked.
    EXPECT_EQ(at("flat").state(), 2);
    click("flat/g2");
    EXPECT_EQ(at("flat").state(), 1) << "all files ticked";
    EXPECT_EQ(header(), std::make_pair(2, 1));

    click("big/sub");
    click("big/f1");
    click("big/f2");
    // With sub, f1 and f2 all ticked, big still only reaches 2, because it holds a folder.
    EXPECT_EQ(at("big").state(), 2) << "holds a sub-folder: at most partly";
    click("big/sub/deep");
    EXPECT_EQ(at("big/sub").state(), 1);
    EXPECT_EQ(at("big").state(), 2);

    click("flat/g1");
    click("flat/g2");
    EXPECT_EQ(at("flat").state(), 0);
}

TEST_F(Selection, HeaderStateAndCount)
{
    struct Case {
        std::vector<int> states; // big, flat, solo
        std::pair<int, int> expected;
    };
    // For example, {1,1,2} gives partly ticked with a count of 2, since only the two ticked
    // top-level entries count; {2,0,0} gives partly ticked with a count of 0, as big's children
    // are all unticked.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {2, 1}}, {{2, 0, 0}, {2, 0}}, {{1, 1, 2}, {2, 2}}, {{1, 1, 1}, {1, 3}},
    };
    for (const auto &c : cases) {
        at("big").setState(c.states[0]);
        at("flat").setState(c.states[1]);
        at("solo").setState(c.states[2]);
        harness.controller.changeSelectAllButtonState();
        EXPECT_EQ(header(), c.expected) << c.states[0] << c.states[1] << c.states[2];
    }

    harness.controller.selectAllFileNode(true);
    EXPECT_EQ(header(), std::make_pair(1, 3));
    harness.controller.selectAllFileNode(false);
    EXPECT_EQ(header(), std::make_pair(0, 0));

    auto empty = std::make_shared<FakeCatalog>();
    // A root folder with nothing in it: with no entries the header stays unticked with a count of
    // 0.
    empty->folder("/mem");
    harness.useCatalog(empty);
    harness.scan("/mem");
    harness.controller.changeSelectAllButtonState();
    EXPECT_EQ(header(), std::make_pair(0, 0));
}

TEST_F(Selection, TheCountIsWhatDeleteWouldRemove)
{
    // Both folders are expanded, so clicks on them pass down through big into sub and deep.
    at("big").setIsExpand(true);
    at("big/sub").setIsExpand(true);
    struct Step {
        const char *click;
        int count;
    };
    for (const Step step : {
             Step{"big/f1", 1},       // files inside a folder count, though no top-level entry is ticked
             Step{"big/f2", 2},       // big holds a folder: only partly ticked, its two files go
             Step{"big/sub/deep", 3}, // sub's only file ticks sub, which goes whole
             Step{"solo", 4},
             Step{"flat/g1", 5},
             Step{"flat/g2", 5}, // flat's files tick flat: one folder in place of its two files
             Step{"big", 3},     // ticked by its own box: one folder with all it holds
             Step{"big", 2},
         }) {
        click(step.click);
        EXPECT_EQ(header().second, step.count) << "after clicking " << step.click;
    }
}

TEST_F(Selection, CollectsDepthFirstInListOrderAndTakesATickedFolderWhole)
{
    harness.remover = [this](const platform::RemovalRoot &, const std::string &path,
                             const std::optional<platform::ItemIdentity> &, const platform::RemovalWatch &) {
        removed.push_back(path);
        return platform::PathError();
    };
    at("big/sub").setState(1);
    at("big/sub/deep").setState(0); // a ticked folder goes whole, whatever its children
    at("big/f2").setState(1);
    at("big").setState(2);
    at("flat/g1").setState(1); // under an unticked folder: not visited
    at("solo").setState(1);

    // The fake remover answers each call with a default PathError, so every removal goes ahead.
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_EQ(removed, (std::vector<std::string>{"/mem/big/sub", "/mem/big/f2", "/mem/solo"}));
    const auto &progress = harness.delegate.progress;
    // One report before each of the three removals, at i*100/3 rounded down (0, 33, 66), then a
    // final 100 that names the last path.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0], std::make_pair(0, QString("/mem/big/sub")));
    EXPECT_EQ(progress[1], std::make_pair(33, QString("/mem/big/f2")));
    EXPECT_EQ(progress[2], std::make_pair(66, QString("/mem/solo")));
    EXPECT_EQ(progress[3], std::make_pair(100, QString("/mem/solo")));
    // big keeps only f1 (200) after sub and f2 go, flat keeps 60+40=100, and solo is gone.
    EXPECT_EQ(LargeFilesHarness::listing(tree->roots()), (std::vector<std::string>{"big:200", "flat:100"}));
    EXPECT_EQ(header(), std::make_pair(0, 0));
}

TEST_F(Selection, NothingTickedStartsNoDeletion)
{
    // No entry is ticked in the freshly scanned tree.
    harness.controller.deleteFilesWithDic(tree);
    // Whatever was started has ended and told the page by now.
    ASSERT_TRUE(LargeFilesHarness::waitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(harness.delegate.progress.empty());
}

TEST_F(Selection, RevealShowsTheEntryInTheFileManager)
{
    // Revealing passes the node's full path to the workspace as a list with a single entry.
    harness.controller.openFileWithFileNode(at("big/f1"));
    EXPECT_EQ(harness.services.workspace->revealed(), (std::vector<std::vector<std::string>>{{"/mem/big/f1"}}));
}

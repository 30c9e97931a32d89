/*
 * Tests deleting ticked nodes of a scanned tree on real temporary folders. Each case builds files
 * with TempTree, scans them through the harness, ticks nodes with setState, runs deleteTicked and
 * checks the disk, the delegate's progress and header reports, the log and the tree left behind.
 * The fixture holds the harness, the folder and the tree for one test.
 */
#include "LagFileHarness.h"

#include "support/TempTree.h"

#include <QDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Deletion : public ::testing::Test {
protected:
    // A node that is not found is reported with its path as a failed expectation.
    FileNode &at(const std::string &relative)
    {
        FileNode *node = LagFileHarness::find(*tree, relative);
        EXPECT_TRUE(node) << relative;
        return *node;
    }
    // symlink_status does not follow links, so a removed link counts as gone even while its target
    // exists.
    bool exists(const std::string &relative) const
    {
        return fs::exists(fs::symlink_status(dir.path(relative)));
    }

    LagFileHarness harness;
    TempTree dir;
    std::shared_ptr<FileTree> tree;
};

} // namespace

TEST_F(Deletion, OneItemReportsThirtyThenHundred)
{
    dir.sizedFile("one", 10);
    dir.sizedFile("keep", 5);
    tree = harness.scan(dir.root());
    at("one").setState(1);
    ASSERT_TRUE(harness.deleteTicked(tree));
    const QString shown = QString::fromStdString(dir.path("one"));
    // One item gives two progress reports, 30 and 100, both naming that item's path.
    EXPECT_EQ(harness.delegate.progress, (std::vector<std::pair<int, QString>>{{30, shown}, {100, shown}}));
    EXPECT_FALSE(exists("one"));
    EXPECT_TRUE(exists("keep"));
    // listing gives name:size entries; only keep:5 remains.
    EXPECT_EQ(LagFileHarness::listing(tree->roots()), (std::vector<std::string>{"keep:5"}));
}

TEST_F(Deletion, StopBeforeTheSecondOfThreeKeepsTheRestUnticked)
{
    dir.sizedFile("a", 30);
    dir.sizedFile("b", 20);
    dir.sizedFile("c", 10);
    tree = harness.scan(dir.root());
    for (const char *name : {"a", "b", "c"})
        at(name).setState(1);
    Controller &controller = harness.controller;
    // The stop is pressed from inside the first removal, so a is still removed and the stop takes
    // effect before b.
    controller.setRemover([&controller](const std::string &path, QString &) {
        controller.stopRemove(); // the user presses Stop while the first item goes
        return fs::remove(path);
    });
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_FALSE(exists("a"));
    EXPECT_TRUE(exists("b"));
    EXPECT_TRUE(exists("c"));
    // The last report still reaches 100, naming b, the item the stop came before.
    EXPECT_EQ(harness.delegate.progress.back(), std::make_pair(100, QString::fromStdString(dir.path("b"))));
    EXPECT_EQ(LagFileHarness::listing(tree->roots()), (std::vector<std::string>{"b:20", "c:10"}));
    // The items the stop left lose their ticks, and the last header report is (0, 0).
    EXPECT_EQ(at("b").state(), 0);
    EXPECT_EQ(at("c").state(), 0);
    EXPECT_EQ(harness.delegate.headers.back(), std::make_pair(0, 0));
}

TEST_F(Deletion, TickedFolderGoesWholeAndALinkGoesWithoutItsTarget)
{
    TempTree outside;
    outside.sizedFile("target/precious", 100);
    dir.sizedFile("folder/inner/x", 10);
    dir.sizedFile("folder/y", 10);
    dir.link("link", outside.path("target"));
    tree = harness.scan(dir.root());
    // Checked first: the scan lists the link as a plain entry, not as the folder it points to.
    ASSERT_FALSE(at("link").isDirectory()) << "a link is listed as itself";
    at("folder").setState(1);
    at("link").setState(1);
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_FALSE(exists("folder"));
    EXPECT_FALSE(exists("link"));
    // The target outside the scanned folder survives; only the link was removed.
    EXPECT_TRUE(fs::exists(outside.path("target/precious")));
    EXPECT_TRUE(tree->roots().empty());
}

TEST_F(Deletion, FailedRemovalIsLoggedAndStillLeavesTheTreeWithItsFathersResized)
{
    dir.sizedFile("top/mid/gone", 40);
    dir.sizedFile("top/mid/stays", 30);
    dir.sizedFile("top/other", 50);
    dir.sizedFile("second", 60);
    tree = harness.scan(dir.root());
    ASSERT_EQ(LagFileHarness::listing(tree->roots()), (std::vector<std::string>{"top:120", "second:60"}));
    // Every removal fails with the text refused, which the log check below looks for.
    harness.controller.setRemover([](const std::string &, QString &error) {
        error = "refused";
        return false;
    });
    at("top").setState(2);
    at("top/mid").setState(2);
    at("top/mid/gone").setState(1);
    // The deletion still returns true; the refused file stays on disk but leaves the tree, each
    // father losing its 40 (mid 70 to 30, top 120 to 80), and top's children are sorted again so
    // other:50 comes before mid:30.
    ASSERT_TRUE(harness.deleteTicked(tree));
    EXPECT_TRUE(exists("top/mid/gone")) << "the double refused";
    EXPECT_EQ(LagFileHarness::find(*tree, "top/mid/gone"), nullptr);
    EXPECT_EQ(at("top/mid").size(), 30u);
    EXPECT_EQ(at("top").size(), 80u);
    EXPECT_EQ(LagFileHarness::listing(at("top").children()), (std::vector<std::string>{"other:50", "mid:30"}));
    EXPECT_EQ(LagFileHarness::listing(tree->roots()), (std::vector<std::string>{"top:80", "second:60"}));
    EXPECT_TRUE(harness.services.log->lines().contains("--delete file error ---::refused"));
}

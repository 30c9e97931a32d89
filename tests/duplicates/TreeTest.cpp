/*
 * Checks the duplicate result tree: how DuplicateSearchSession turns what the engine finds into a
 * root of group nodes, how DuplicateTypeTrees files those groups into type trees and segments, and
 * how sorting orders both the groups and their copies. The helpers build trees by hand, with
 * copies as leaves whose sizes add up into their group's size and a root named Root holding the
 * groups.
 */
#include "duplicates/DuplicateSearchSession.h"
#include "duplicates/DuplicateTypeTrees.h"
#include "support/FakeCatalog.h"

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

Names childNames(const TreeNodePtr &node)
{
    Names out;
    for (auto &child : node->children())
        out.push_back(child->nodeData().name);
    return out;
}

// Copies beyond the end of dates get no modification date; the ones given are seconds since the
// epoch in UTC.
TreeNodePtr group(const std::string &name, const QString &extension,
                  std::vector<std::pair<std::string, uint64_t>> copies, std::vector<qint64> dates = {})
{
    auto data = SimpleNodeData::groupDataWithName(name);
    data->extendName = extension;
    auto node = std::make_shared<SimpleTreeNode>(std::move(data));
    for (size_t i = 0; i < copies.size(); ++i) {
        auto copy = SimpleNodeData::leafDataWithName(copies[i].first);
        copy->fileSize = copies[i].second;
        if (i < dates.size())
            copy->modificationDate = QDateTime::fromSecsSinceEpoch(dates[i], Qt::UTC);
        node->nodeData().fileSize += copies[i].second;
        node->appendChild(std::make_shared<SimpleTreeNode>(std::move(copy)));
    }
    return node;
}

TreeNodePtr root(std::vector<TreeNodePtr> groups)
{
    auto node = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    for (auto &g : groups)
        node->appendChild(g);
    return node;
}

} // namespace

TEST(ResultTree, EngineGroupsBecomeGroupsNamedAfterTheirFirstMember)
{
    ServicesScope services;
    SortedCatalogScope sorted;
    TempTree tree;
    // Three files of the same 13-byte contents and two bundles whose single file holds the same 7
    // bytes.
    for (const char *name : {"A", "B", "C"})
        tree.file(std::string("files/") + name, "same contents");
    tree.file("X.app/bin", "program");
    tree.file("Y.app/bin", "program");

    DuplicateSearchSession facade;
    TreeNodePtr all;
    EXPECT_FALSE(facade.getDuplicateFiles(all)) << "no search yet";
    facade.beginSearchAtPath(tree.root(), 0);
    ASSERT_TRUE(facade.getDuplicateFiles(all));
    EXPECT_EQ(childNames(all), (Names{"X.app", "B"})) << "bundle groups come first";

    const TreeNodePtr bundles = all->childAtIndex(0);
    EXPECT_EQ(bundles->nodeData().extendName, "APP");
    EXPECT_EQ(childNames(bundles), (Names{tree.path("Y.app"), tree.path("X.app")}));
    // Two bundle copies of 7 bytes each give 14.
    EXPECT_EQ(bundles->nodeData().fileSize, 14u);

    const TreeNodePtr files = all->childAtIndex(1);
    EXPECT_EQ(childNames(files), (Names{tree.path("files/C"), tree.path("files/A"), tree.path("files/B")}));
    EXPECT_EQ(files->nodeData().extendName, "");
    // A group with no extension gets an empty string, not a null one.
    EXPECT_FALSE(files->nodeData().extendName.isNull());
    // Three copies of 13 bytes give 39.
    EXPECT_EQ(files->nodeData().fileSize, 3 * 13u);
    EXPECT_TRUE(files->childAtIndex(0)->nodeData().isLeaf);
    EXPECT_TRUE(files->childAtIndex(0)->nodeData().modificationDate.isValid());
    EXPECT_EQ(files->childAtIndex(0)->nodeParent(), files.get());

    DuplicateTypeTrees trees;
    trees.constructSubtrees(all);
    // All of these groups land in Others.
    EXPECT_EQ(childNames(trees.treeOfType(DuplicateTypeTrees::Others)), (Names{"X.app", "B"}));
}

TEST(ResultTree, TypesFollowTheFirstMatchingList)
{
    // Each name and the type it should get; the extension is the text after the last dot, so
    // archive.tar.gz is judged by gz, and upper-case extensions still match.
    const std::pair<const char *, int> cases[] = {
        {"archive.tar.gz", DuplicateTypeTrees::Others}, {"Photo.JPG", DuplicateTypeTrees::Pictures},
        {"song.acc", DuplicateTypeTrees::Music},        {"noextension", DuplicateTypeTrees::Others},
        {"report.PDF", DuplicateTypeTrees::Documents},  {"movie.mkv", DuplicateTypeTrees::Videos},
        {"backup.zip", DuplicateTypeTrees::Archives},   {"Tool.app", DuplicateTypeTrees::Others},
    };
    std::vector<TreeNodePtr> groups;
    for (auto [name, type] : cases) {
        const std::string n = name;
        const size_t dot = n.find_last_of('.');
        // Tool.app gets APP as the session gives bundles, a name without a dot gets an empty
        // extension, and any other name the text after its last dot.
        const QString ext = n == "Tool.app"            ? QString("APP")
                            : dot == std::string::npos ? QString("")
                                                       : QString::fromStdString(n.substr(dot + 1));
        groups.push_back(group(n, ext, {{"/a/" + n, 1}, {"/b/" + n, 1}}));
    }
    DuplicateTypeTrees trees;
    trees.constructSubtrees(root(groups));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(groups[i]->nodeData().fileType, cases[i].second) << cases[i].first;
        EXPECT_GE(trees.treeOfType(cases[i].second)->indexOfChild(groups[i].get()), 0) << cases[i].first;
        // Each group now hangs under its type tree, which took it from the root.
        EXPECT_EQ(groups[i]->nodeParent(), trees.treeOfType(cases[i].second).get()) << "the type tree took it last";
    }
    // Segment 0 shows all 8 groups at once.
    EXPECT_EQ(trees.treeForSegment(0)->numberOfChildren(), 8);
    EXPECT_EQ(trees.treeForSegment(2), trees.treeOfType(DuplicateTypeTrees::Videos)) << "segment 2 shows videos";
    EXPECT_EQ(DuplicateTypeTrees::segmentName(3, "Home"), "Music");
    // Segment 0 takes the name it is given, the other segments their type's name.
    EXPECT_EQ(DuplicateTypeTrees::segmentName(0, "Home"), "Home");

    // After destroyAllSubTrees the groups have lost their copies and there is no all-tree.
    trees.destroyAllSubTrees();
    EXPECT_EQ(groups[0]->numberOfChildren(), 0);
    EXPECT_EQ(trees.allTreeNode(), nullptr);
}

TEST(ResultTree, SortsBothLevelsStably)
{
    auto small = group("small", "txt", {{"/b/small", 10}, {"/A/small", 10}}, {300, 100});
    auto big = group("big", "txt", {{"/x/big", 50}, {"/y/big", 70}, {"/z/big", 50}}, {200, 100, 300});
    auto bundle = group("Tool.app", "APP", {{"/k/Tool.app", 5}, {"/j/Tool.app", 5}});
    auto tree = root({small, big, bundle});

    // Group sizes are big 170, small 20 and Tool.app 10; big's copies go 70, then the two of 50 in
    // their first order, x before z.
    tree->decendingSortSize();
    EXPECT_EQ(childNames(tree), (Names{"big", "small", "Tool.app"}));
    EXPECT_EQ(childNames(big), (Names{"/y/big", "/x/big", "/z/big"})) << "equal sizes keep their order";

    tree->acendingSortName();
    // Byte order puts upper-case T before lower-case b, and /A before /b.
    EXPECT_EQ(childNames(tree), (Names{"Tool.app", "big", "small"})) << "exact text order: upper case first";
    EXPECT_EQ(childNames(small), (Names{"/A/small", "/b/small"}));

    // big's copies, dated z 300, x 200, y 100, sort newest first; groups and the undated bundle
    // copies keep their order.
    tree->decendingSortDate();
    EXPECT_EQ(childNames(tree), (Names{"Tool.app", "big", "small"})) << "groups have no date";
    EXPECT_EQ(childNames(big), (Names{"/z/big", "/x/big", "/y/big"}));
    EXPECT_EQ(childNames(bundle), (Names{"/j/Tool.app", "/k/Tool.app"})) << "bundles have no date";

    // Ascending size: Tool.app 10, small 20, big 170.
    tree->acendingSortSize();
    EXPECT_EQ(childNames(tree), (Names{"Tool.app", "small", "big"}));
}

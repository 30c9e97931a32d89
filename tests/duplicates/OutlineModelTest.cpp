/*
 * Checks that DuplicateOutlineModel shows a copy the group's type icon when the copy's path is too
 * long or not valid text to look up, while a plain path gets its own icon.
 */
#include "duplicates/DuplicateOutlineModel.h"
#include "duplicates/SimpleNodeData.h"

#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <QIcon>
#include <gtest/gtest.h>

#include <climits>

namespace {

// Sets the node's icon source before wrapping the data in a tree node.
TreeNodePtr node(std::unique_ptr<SimpleNodeData> data, std::string iconRep)
{
    data->iconRep = std::move(iconRep);
    return std::make_shared<SimpleTreeNode>(std::move(data));
}

// Reads the decoration of the name column in the same row and under the same parent as the given
// index.
QIcon iconAt(const DuplicateOutlineModel &model, const QModelIndex &index)
{
    return model.index(index.row(), DuplicateOutlineModel::NameColumn, index.parent())
        .data(Qt::DecorationRole)
        .value<QIcon>();
}

} // namespace

TEST(DuplicateOutline, ACopyWhosePathCannotBeLookedUpShowsTheIconOfItsType)
{
    TempTree tree;
    const std::string longName(200, 'n');
    // Twenty-five levels of 200-character names push the path past PATH_MAX.
    ASSERT_TRUE(makeChain(tree.folder("deep"), 25, longName, "song.mp3", "tune"));
    const std::string deep = chainPath(tree.path("deep"), 25, longName, "song.mp3");
    ASSERT_GT(deep.size(), size_t(PATH_MAX));
    const std::string near = tree.file("near/song.mp3", "tune");
    // The byte 0xff makes this name invalid UTF-8.
    const std::string notText = tree.file("near/song \xff.mp3", "tune");

    auto root = node(SimpleNodeData::groupDataWithName("Root"), {});
    auto group = node(SimpleNodeData::groupDataWithName("song.mp3"), "mp3");
    group->appendChild(node(SimpleNodeData::leafDataWithName(deep), deep));
    group->appendChild(node(SimpleNodeData::leafDataWithName(near), near));
    group->appendChild(node(SimpleNodeData::leafDataWithName(notText), notText));
    root->appendChild(group);
    DuplicateOutlineModel model;
    model.setTree(root);

    const QModelIndex groupRow = model.index(0, 0);
    const QIcon typeIcon = iconAt(model, groupRow);
    ASSERT_FALSE(typeIcon.isNull());
    // Equal cache keys show that the very same type icon was given.
    EXPECT_EQ(iconAt(model, model.index(0, 0, groupRow)).cacheKey(), typeIcon.cacheKey()) << "too long";
    EXPECT_FALSE(iconAt(model, model.index(1, 0, groupRow)).isNull());
    EXPECT_EQ(iconAt(model, model.index(2, 0, groupRow)).cacheKey(), typeIcon.cacheKey()) << "not text";
}

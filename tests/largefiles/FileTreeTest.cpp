/*
 * Checks how FileTree orders sibling lists: largest size first, each node's row equal to its
 * index, and a new or resized node placed ahead of siblings of equal size. Nodes are made with
 * FileNode::make, under either the shared top path or a father node. Insert, batch insert, resize
 * and detach must each keep that order and those rows, and detach must also take the removed size
 * off every ancestor.
 */
#include "largefiles/FileTree.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Passed by address to every root node, so it lives for the whole run.
const std::string top = "/top";

// Makes a file node under father, or at the top when there is none, with its size set before any
// insert.
std::unique_ptr<FileNode> node(const std::string &name, uint64_t size, FileNode *father = nullptr)
{
    auto made = father ? FileNode::make(name, false, father) : FileNode::make(name, false, &top);
    made->setSize(size);
    return made;
}

std::string names(const FileNode::Children &list)
{
    std::string result;
    for (const auto &member : list)
        result += std::string(member->name()) + ' ';
    return result;
}

// Checks the two rules every sibling list keeps: row() equals the index, and sizes never grow
// along the list.
void expectConsistent(const FileNode::Children &list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->row(), i);
        if (i > 0) {
            EXPECT_GE(list[i - 1]->size(), list[i]->size()) << names(list);
        }
    }
}

} // namespace

TEST(FileTree, NewNodeGoesAheadOfEqualOnes)
{
    FileTree tree(top);
    tree.insert(tree.roots(), node("a", 5));
    tree.insert(tree.roots(), node("b", 9));
    tree.insert(tree.roots(), node("c", 5));
    tree.insert(tree.roots(), node("d", 1));
    tree.insert(tree.roots(), node("e", 9));
    // e and b are both 9, and e was inserted later, so it goes ahead; likewise c goes ahead of a
    // at 5.
    EXPECT_EQ(names(tree.roots()), "e b c a d ");
    expectConsistent(tree.roots());
}

TEST(FileTree, BatchInsertEqualsInsertingOneByOne)
{
    // A fixed seed makes every run draw the same fifty rounds.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        FileTree one(top), batched(top);
        // Sizes are drawn from 0 to 5, so equal sizes are common and the tie rule is exercised.
        const int existing = static_cast<int>(random() % 20);
        for (int i = 0; i < existing; ++i) {
            const uint64_t size = random() % 6;
            one.insert(one.roots(), node("old" + std::to_string(i), size));
            batched.insert(batched.roots(), node("old" + std::to_string(i), size));
        }
        FileNode::Children batch;
        for (int i = 0, n = static_cast<int>(random() % 30); i < n; ++i) {
            const uint64_t size = random() % 6;
            one.insert(one.roots(), node("new" + std::to_string(i), size));
            batch.push_back(node("new" + std::to_string(i), size));
        }
        // The batch must land in the same order as inserting each member in turn, ties included.
        batched.insert(batched.roots(), std::move(batch));
        ASSERT_EQ(names(batched.roots()), names(one.roots())) << "round " << round;
        expectConsistent(batched.roots());
    }
}

TEST(FileTree, ResizedNodeMovesToItsPlaceBothWays)
{
    FileTree tree(top);
    for (auto [name, size] : {std::pair{"a", 50}, {"b", 40}, {"c", 30}, {"d", 20}, {"e", 10}})
        tree.insert(tree.roots(), node(name, size));
    FileNode &d = *tree.roots()[3];

    tree.resize(d, 45);
    EXPECT_EQ(names(tree.roots()), "a d b c e ");
    tree.resize(d, 50); // equal to the first: stays behind it
    EXPECT_EQ(names(tree.roots()), "a d b c e ");
    tree.resize(*tree.roots()[2], 10); // b shrinks to e's size: ahead of e
    EXPECT_EQ(names(tree.roots()), "a d c b e ");
    // Shrinking d to 5, below every sibling, sends it to the end.
    tree.resize(d, 5);
    EXPECT_EQ(names(tree.roots()), "a c b e d ");
    expectConsistent(tree.roots());
}

TEST(FileTree, DetachTakesTheSizeFromEveryFather)
{
    FileTree tree(top);
    tree.append(tree.roots(), FileNode::make("big", true, &top));
    tree.insert(tree.roots(), node("other", 70));
    FileNode &big = *tree.roots()[1];
    // big was appended at size 0; resizing it to 100 moves it ahead of other at 70.
    tree.resize(big, 100);
    auto mid = FileNode::make("mid", true, &big);
    FileNode &midRef = *mid;
    tree.append(big.children(), std::move(mid));
    tree.resize(midRef, 90);
    tree.insert(big.children(), node("small", 10, &big));
    tree.insert(midRef.children(), node("x", 60, &midRef));
    tree.insert(midRef.children(), node("y", 30, &midRef));

    EXPECT_EQ(tree.roots()[0]->name(), "big");
    // x's 60 bytes come off mid (90 to 30) and off big (100 to 40).
    auto taken = tree.detach(*midRef.children()[0]);
    EXPECT_EQ(taken->name(), "x");
    EXPECT_EQ(midRef.size(), 30u);
    EXPECT_EQ(big.size(), 40u);
    // big, now at 40, falls behind other at 70, while mid at 30 stays ahead of small at 10.
    EXPECT_EQ(names(tree.roots()), "other big ");
    EXPECT_EQ(names(big.children()), "mid small ");
    expectConsistent(tree.roots());
    expectConsistent(midRef.children());
    // y moves up to row 0, and its path is built from its fathers up to the top.
    EXPECT_EQ(midRef.children()[0]->path(), "/top/big/mid/y");
}

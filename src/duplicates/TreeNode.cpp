/*
 * Manages a node's shared children and its non-owning parent link. Insertion clamps the index and
 * points the child's link at this node. Removal clears the link only when it names this node, so a
 * group also held by another tree keeps that tree's link. Each sort reorders this node's children
 * with one member-pointer comparison and then recurses into every child.
 */
#include "duplicates/TreeNode.h"

#include <algorithm>

TreeNode::TreeNode(std::unique_ptr<SimpleNodeData> data, TreeNode *parent, std::vector<TreeNodePtr> children)
    : parent_(parent), data_(std::move(data)), children_(std::move(children))
{
}

void TreeNode::insertChild(const TreeNodePtr &child, int32_t index)
{
    // The index is clamped, so with 4 children an index of -3 inserts at the front and an index of
    // 99 appends.
    children_.insert(children_.begin() + std::clamp<int32_t>(index, 0, numberOfChildren()), child);
    child->parent_ = this;
}

void TreeNode::removeChild(const TreeNode *child)
{
    if (indexOfChild(child) < 0)
        return;
    // When the link names another tree that holds the same group, it is left as it is.
    if (child->parent_ == this)
        const_cast<TreeNode *>(child)->parent_ = nullptr;
    // erase_if removes every occurrence of the child, not only the first.
    std::erase_if(children_, [&](const TreeNodePtr &node) { return node.get() == child; });
}

void TreeNode::removeFromParent()
{
    if (parent_)
        parent_->removeChild(this);
}

int32_t TreeNode::indexOfChild(const TreeNode *child) const
{
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return int32_t(i);
    return -1;
}

void TreeNode::sortWith(int (TreeNodeData::*compare)(const TreeNodeData &) const)
{
    // The sort is stable, so equal items keep their previous order. For example, sorting by size
    // after sorting by name leaves files of one size in name order.
    std::stable_sort(children_.begin(), children_.end(), [&](const TreeNodePtr &a, const TreeNodePtr &b) {
        return (a->nodeData().*compare)(b->nodeData()) < 0;
    });
    // Children are shared, so a group held by two trees is reordered for both at once.
    for (const TreeNodePtr &child : children_)
        child->sortWith(compare);
}

void TreeNode::acendingSortName()
{
    sortWith(&TreeNodeData::compareName);
}
void TreeNode::acendingSortSize()
{
    sortWith(&TreeNodeData::compareSize);
}
void TreeNode::acendingSortDate()
{
    sortWith(&TreeNodeData::compareDate);
}
void TreeNode::sortByNameDescending()
{
    sortWith(&TreeNodeData::compareNameR);
}
void TreeNode::decendingSortSize()
{
    sortWith(&TreeNodeData::compareSizeR);
}
void TreeNode::decendingSortDate()
{
    sortWith(&TreeNodeData::compareDateR);
}

QString TreeNode::description() const
{
    return QStringLiteral("{%1}").arg(data_->shownName());
}

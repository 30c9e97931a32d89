#pragma once

#include "duplicates/SimpleNodeData.h"

#include <QString>

#include <memory>
#include <vector>

class TreeNode;
using TreeNodePtr = std::shared_ptr<TreeNode>;

// A node of a result tree. Children are shared-owned: the All tree and a type tree hold the
// same group nodes. The parent link is not owned; a group's link names the tree that took
// it last, a copy's its group.
class TreeNode {
public:
    TreeNode(std::unique_ptr<SimpleNodeData> data, TreeNode *parent = nullptr, std::vector<TreeNodePtr> children = {});
    virtual ~TreeNode() = default;

    void insertChild(const TreeNodePtr &child, int32_t index);
    void appendChild(const TreeNodePtr &child) { insertChild(child, numberOfChildren()); }
    // Takes every occurrence of the child out and clears its parent link; a node that is
    // not a child is left alone.
    void removeChild(const TreeNode *child);
    void removeFromParent();
    int32_t indexOfChild(const TreeNode *child) const;
    TreeNodePtr childAtIndex(int32_t index) const { return children_.at(size_t(index)); }
    int32_t numberOfChildren() const { return int32_t(children_.size()); }
    const std::vector<TreeNodePtr> &children() const { return children_; }
    SimpleNodeData &nodeData() const { return *data_; }
    TreeNode *nodeParent() const { return parent_; }
    void setNodeParent(TreeNode *parent) { parent_ = parent; }

    // Sort the children, then each child's children, and so on; stable.
    void acendingSortName();
    void acendingSortSize();
    void acendingSortDate();
    void sortByNameDescending();
    void decendingSortSize();
    void decendingSortDate();

    QString description() const;

private:
    void sortWith(int (TreeNodeData::*compare)(const TreeNodeData &) const);

    TreeNode *parent_;
    std::unique_ptr<SimpleNodeData> data_;
    std::vector<TreeNodePtr> children_;
};

// The only kind of node the Duplicate Cleaner makes.
class SimpleTreeNode : public TreeNode {
public:
    using TreeNode::TreeNode;
};

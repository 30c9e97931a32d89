#pragma once

#include "duplicates/TreeNode.h"

#include <array>

// The All tree of a search and the six type trees cut from it (Documents, Music, Videos,
// Archives, Pictures, Others), which share its group nodes. Segment 0 is the All tree;
// segments 1 to 6 are Documents, Videos, Music, Archives, Pictures, Others.
class DuplicateTypeTrees {
public:
    enum FileType { Documents = 1, Music = 2, Videos = 3, Archives = 4, Pictures = 5, Others = 6 };
    static constexpr int kSegments = 7;

    // Takes the All tree and builds the type trees from it, first list first.
    void constructSubtrees(const TreeNodePtr &all);
    // The type tree of one type, taking the groups of the All tree not yet typed whose
    // extension is in the type's list (any extension for Others).
    TreeNodePtr getTypeFile(int fileType);
    // Every group leaves its tree and every copy its group; the trees are dropped.
    void destroyAllSubTrees();

    const TreeNodePtr &allTreeNode() const { return allTreeNode_; }
    const TreeNodePtr &treeOfType(int fileType) const { return typeTrees_.at(size_t(fileType - 1)); }
    // 0: the All tree; 1 to 6 in segment order.
    TreeNodePtr treeForSegment(int segment) const;
    static int typeOfSegment(int segment);
    // The segment's name; the All tree is named after the chosen folder.
    static QString segmentName(int segment, const QString &allName);

private:
    TreeNodePtr allTreeNode_;
    std::array<TreeNodePtr, 6> typeTrees_;
};

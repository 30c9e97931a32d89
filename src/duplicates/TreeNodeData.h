#pragma once

// The payload of a result-tree node. Comparisons answer -1, 0 or 1 (the receiver first);
// the base forms order any two payloads as if the receiver were the smaller (plain forms)
// or the larger (R forms).
class TreeNodeData {
public:
    virtual ~TreeNodeData() = default;

    virtual int compareName(const TreeNodeData &) const { return -1; }
    virtual int compareSize(const TreeNodeData &) const { return -1; }
    virtual int compareDate(const TreeNodeData &) const { return -1; }
    virtual int compareNameR(const TreeNodeData &) const { return 1; }
    virtual int compareSizeR(const TreeNodeData &) const { return 1; }
    virtual int compareDateR(const TreeNodeData &) const { return 1; }
};

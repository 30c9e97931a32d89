/*
 * Implements the six sort comparisons for tree payloads. Each casts the other payload to
 * SimpleNodeData and answers -1, 0 or 1 through order. The R forms swap the operands instead of
 * negating the result, so a pair that compares as equal stays equal in both directions.
 */
#include "duplicates/SimpleNodeData.h"

namespace {

template <typename T> int order(const T &a, const T &b)
{
    // Needs only operator<. For example, order(3, 5) is -1, order(5, 3) is 1, and equal values
    // give 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

const SimpleNodeData &asSimple(const TreeNodeData &data)
{
    // The other payload must be a SimpleNodeData, since the cast does not check it.
    return static_cast<const SimpleNodeData &>(data);
}

int compareDates(const QDateTime &a, const QDateTime &b)
{
    // A group or a bundle has no date: it sorts as the same as anything.
    if (!a.isValid() || !b.isValid())
        return 0;
    return order(a, b);
}

} // namespace

SimpleNodeData::SimpleNodeData(std::string nodeName, bool leaf)
    : name(std::move(nodeName)), isLeaf(leaf), isExpandable(!leaf)
{
}

std::unique_ptr<SimpleNodeData> SimpleNodeData::leafDataWithName(std::string name)
{
    return std::make_unique<SimpleNodeData>(std::move(name), true);
}

std::unique_ptr<SimpleNodeData> SimpleNodeData::groupDataWithName(std::string name)
{
    return std::make_unique<SimpleNodeData>(std::move(name), false);
}

int SimpleNodeData::compareName(const TreeNodeData &other) const
{
    return order(name, asSimple(other).name);
}

int SimpleNodeData::compareSize(const TreeNodeData &other) const
{
    return order(fileSize, asSimple(other).fileSize);
}

int SimpleNodeData::compareDate(const TreeNodeData &other) const
{
    return compareDates(modificationDate, asSimple(other).modificationDate);
}

int SimpleNodeData::compareNameR(const TreeNodeData &other) const
{
    return order(asSimple(other).name, name);
}

int SimpleNodeData::compareSizeR(const TreeNodeData &other) const
{
    return order(asSimple(other).fileSize, fileSize);
}

int SimpleNodeData::compareDateR(const TreeNodeData &other) const
{
    // The operands are swapped, so an invalid date on either side still gives 0.
    return compareDates(asSimple(other).modificationDate, modificationDate);
}

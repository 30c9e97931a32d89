/*
 * Keeps tick marks on a tree of groups of copies. On a copy, selectNum 1 means ticked and 0
 * unticked. On a group, 0 means none ticked, 1 all ticked and 2 some ticked. tickedNodes_ lists
 * the ticked copies with no repeats, and each group's label reads "ticked/copies". Ticking the
 * last unticked copy of a group is refused by clickCopy and done only through confirmTick.
 */
#include "duplicates/DuplicateSelection.h"

#include <algorithm>

void DuplicateSelection::setLabel(SimpleNodeData &group, int ticked, int copies)
{
    group.showSelectNumStr = QStringLiteral("%1/%2").arg(ticked).arg(copies);
}

int DuplicateSelection::tickedCopies(const TreeNode &group)
{
    return int(std::count_if(group.children().begin(), group.children().end(),
                             [](const TreeNodePtr &copy) { return copy->nodeData().selectNum == 1; }));
}

void DuplicateSelection::tick(const TreeNodePtr &copy)
{
    copy->nodeData().selectNum = 1;
    if (std::find(tickedNodes_.begin(), tickedNodes_.end(), copy) == tickedNodes_.end())
        tickedNodes_.push_back(copy);
}

void DuplicateSelection::untick(const TreeNodePtr &copy)
{
    copy->nodeData().selectNum = 0;
    std::erase(tickedNodes_, copy);
}

DuplicateSelection::Click DuplicateSelection::clickCopy(const TreeNodePtr &copy)
{
    TreeNode *group = copy->nodeParent();
    const int copies = group->numberOfChildren();
    if (copy->nodeData().selectNum == 1) {
        untick(copy);
        const int ticked = tickedCopies(*group);
        // After an untick, no ticks left gives 0 and some left gives 2, so a group with 3 copies
        // and 1 still ticked shows 2 and "1/3".
        group->nodeData().selectNum = ticked == 0 ? 0 : (ticked == copies ? 1 : 2);
        setLabel(group->nodeData(), ticked, copies);
        return Click::Changed;
    }
    const int ticked = tickedCopies(*group);
    // With 3 copies and 2 already ticked, ticking this one would tick them all. Nothing changes
    // and the caller is asked to confirm.
    if (ticked >= copies - 1)
        return Click::NeedsConfirmation;
    tick(copy);
    group->nodeData().selectNum = 2;
    setLabel(group->nodeData(), ticked + 1, copies);
    return Click::Changed;
}

void DuplicateSelection::confirmTick(const TreeNodePtr &copy)
{
    TreeNode *group = copy->nodeParent();
    tick(copy);
    group->nodeData().selectNum = 1;
    setLabel(group->nodeData(), group->numberOfChildren(), group->numberOfChildren());
}

void DuplicateSelection::clickGroup(const TreeNodePtr &group)
{
    const auto &copies = group->children();
    const int n = int(copies.size());
    if (group->nodeData().selectNum != 0) {
        for (const TreeNodePtr &copy : copies)
            untick(copy);
        group->nodeData().selectNum = 0;
        setLabel(group->nodeData(), 0, n);
        return;
    }
    // An unticked group is ticked on all copies but its last. With 4 copies that gives "3/4",
    // leaving the copy the session tree places last, the group's first member.
    for (int i = 0; i < n; ++i) {
        if (i < n - 1)
            tick(copies[size_t(i)]);
        else
            untick(copies[size_t(i)]);
    }
    group->nodeData().selectNum = 2;
    setLabel(group->nodeData(), n - 1, n);
}

void DuplicateSelection::setAllSelectOrNoSelect(const TreeNodePtr &tree, bool on)
{
    if (!tree)
        return;
    for (const TreeNodePtr &group : tree->children()) {
        const auto &copies = group->children();
        const int n = int(copies.size());
        for (int i = 0; i < n; ++i) {
            // Turning on ticks every copy but the last and leaves the last as it was. Turning off
            // unticks every copy.
            if (on && i < n - 1)
                tick(copies[size_t(i)]);
            else if (!on)
                untick(copies[size_t(i)]);
        }
        group->nodeData().selectNum = on ? 2 : 0;
        setLabel(group->nodeData(), on ? n - 1 : 0, n);
    }
}

void DuplicateSelection::updateCheckBox(const TreeNodePtr &tree)
{
    setAllSelectOrNoSelect(tree, false);
}

DuplicateSelection::HeaderState DuplicateSelection::headerState(const TreeNodePtr &tree)
{
    if (!tree)
        return HeaderState::Off;
    // A tree with no groups keeps allNone true and so reports Off.
    bool allNone = true, allFull = true;
    for (const TreeNodePtr &group : tree->children()) {
        allNone = allNone && group->nodeData().selectNum == 0;
        allFull = allFull && group->nodeData().selectNum == 1;
    }
    if (allNone)
        return HeaderState::Off;
    return allFull ? HeaderState::Checked : HeaderState::Half;
}

bool DuplicateSelection::removeCopy(const TreeNodePtr &copy)
{
    TreeNode *group = copy->nodeParent();
    if (!group)
        return false; // its trees were taken apart by a newer scan
    SimpleNodeData &data = group->nodeData();
    // Clamped with min so the unsigned size cannot wrap below zero if the group total is already
    // smaller.
    data.fileSize -= std::min(data.fileSize, copy->nodeData().fileSize);
    group->removeChild(copy.get());
    const int left = group->numberOfChildren();
    bool drop = left == 0;
    // A partly ticked group is dropped once a single copy remains. Groups with none or all ticked
    // are dropped only when empty, and only their label is redrawn.
    if (data.selectNum == 2) {
        if (left == 1) {
            drop = true;
        } else {
            const int ticked = tickedCopies(*group);
            data.selectNum = ticked > 0 ? 2 : 0;
            setLabel(data, ticked, left);
        }
    }
    if (data.selectNum == 0)
        setLabel(data, 0, left);
    else if (data.selectNum == 1)
        setLabel(data, left, left);
    return drop;
}

void DuplicateSelection::forget(const std::vector<TreeNodePtr> &copies)
{
    for (const TreeNodePtr &copy : copies)
        std::erase(tickedNodes_, copy);
}

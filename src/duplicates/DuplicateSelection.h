#pragma once

#include "duplicates/TreeNode.h"

#include <vector>

// The ticks of the review outline: which copies are chosen for deletion, each group's
// state (0 none, 1 all, 2 some of its copies ticked) and its "ticked/copies" label, and the
// ordered list of ticked copies that a deletion works through. A copy is in the list once.
class DuplicateSelection {
public:
    enum class Click { Changed, NeedsConfirmation };
    enum class HeaderState { Off, Half, Checked };

    // A click on a copy's box. Ticking the last unticked copy of a group would leave no
    // copy: the caller asks first and calls confirmTick when the user agrees.
    Click clickCopy(const TreeNodePtr &copy);
    void confirmTick(const TreeNodePtr &copy);
    // A click on a group's box: a group with ticks is cleared; an unticked one gets every
    // copy ticked but its last.
    void clickGroup(const TreeNodePtr &group);
    // The header box, over every group of a tree: on ticks every copy but each group's
    // last, off clears every tick.
    void setAllSelectOrNoSelect(const TreeNodePtr &tree, bool on);
    // Clears every tick of a tree.
    void updateCheckBox(const TreeNodePtr &tree);
    static HeaderState headerState(const TreeNodePtr &tree);

    // Takes a deleted copy out of its group and fixes the group's state and label. True
    // when the group is no longer a group of duplicates and must be dropped.
    bool removeCopy(const TreeNodePtr &copy);
    // The deleted copies leave the list; what remains was not deleted.
    void forget(const std::vector<TreeNodePtr> &copies);

    const std::vector<TreeNodePtr> &tickedNodes() const { return tickedNodes_; }
    bool isEmpty() const { return tickedNodes_.empty(); }
    void clear() { tickedNodes_.clear(); }

    static int tickedCopies(const TreeNode &group);
    static void setLabel(SimpleNodeData &group, int ticked, int copies);

private:
    void tick(const TreeNodePtr &copy);
    void untick(const TreeNodePtr &copy);

    std::vector<TreeNodePtr> tickedNodes_;
};

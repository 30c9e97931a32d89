#pragma once

#include "shredder/ShredItem.h"

#include <set>
#include <string>
#include <vector>

// The items of a run, made from the list's rows when the user confirms.
class ShredSequence {
public:
    // Each checked row in list order, a folder (not a bundle, not a link) preceded by its
    // content; every path once, so an item inside a checked folder is not erased twice.
    static std::vector<ShredItem> build(const std::vector<ShredItem> &rows);

    // Appends the content of the folder `row`, depth first: each entry after its own content,
    // each with the place it was found in. Only while the folder is the one the row recorded.
    // Links are items, never entered; a folder of another mount is an item, never entered;
    // bundles inside are entered like any folder. Paths in `seen` are left out and added to it.
    static void enumerateWithFileObjects(const ShredItem &row, std::vector<ShredItem> &arr,
                                         std::set<std::string> &seen);
};

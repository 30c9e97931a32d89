#pragma once

#include "platform/ItemRemover.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One junk category, or one item found in it. The page shows and changes these on the main
// thread once the scan has handed them over.
struct JunkNode {
    // A category's icon by image name; empty for an item, whose icon is the file manager's
    // icon for its path (made on the main thread when it is shown).
    QString image;
    QString size;     // size text of the category's total or of the item
    std::string path; // the item's full path; empty for a category
    // The folder the item was found in, as the scan opened it: removals stay below it.
    std::shared_ptr<const platform::RemovalRoot> root;
    // Who the item was when the scan saw it: a clean removes it only while it still is.
    platform::ItemIdentity identity;
    int32_t selectState = 1;                               // 1 ticked, 0 not
    QString title;                                         // the category's title, or the entry's name
    QString subTitle;                                      // the category's subtitle
    std::vector<std::string> children;                     // a category's item paths, in scan order
    std::vector<std::shared_ptr<JunkNode>> detailChildren; // a category's items, in scan order
};

using JunkNodes = std::vector<std::shared_ptr<JunkNode>>;

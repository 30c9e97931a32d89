#pragma once

#include "shredder/ShredItem.h"

#include <QString>

#include <vector>

// What the File Shredder tells the user before and after a run, from the rows and the run's
// items: the words only, so that they can be checked without a window.
class ShredReport {
public:
    // The confirmation's line: how many checked rows, the data they hold in all (folders with
    // their content, from the run's items), and the first names.
    static QString summary(const std::vector<ShredItem> &rows, const std::vector<ShredItem> &run);
    // True when the checked row was shredded (or, for a link, removed) in the run.
    static bool isDone(const ShredItem &row, const std::vector<ShredItem> &results);
    // The end view's note: each checked row still on the disk with its reason (for a folder,
    // the first item inside that failed), then the links that were removed as links.
    static QString endNote(const std::vector<ShredItem> &rows, const std::vector<ShredItem> &results);
};

#pragma once

#include "shredder/ItemPlace.h"

#include <QIcon>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// What became of an item in a run.
enum class ShredOutcome {
    NotReached,  // the run ended before its turn
    Shredded,    // overwritten and removed, or had nothing to overwrite (an empty file or folder)
    LinkRemoved, // a link: the link went, its target was not touched
    Failed,      // still there; `reason` says why
};

// One row of the File Shredder's list, or one item of a run.
struct ShredItem {
    QString name;     // last path component, for showing
    QIcon icon;       // rows only; made on the main thread
    std::string url;  // the full path, as the file system spells it
    QString type;     // "Folder", else the extension
    int64_t size = 0; // 0 for folders listed by the page
    bool isDir = false;
    bool isSelect = true;
    // A folder so deep that the paths inside would pass the system's limit: the erase tool
    // takes it with all it holds, reaching each entry from the folder above it.
    bool wholeFolder = false;
    // Where it was when chosen; an item without one is never erased.
    std::optional<ItemPlace> place;
    ShredOutcome outcome = ShredOutcome::NotReached;
    QString reason; // of a failure, in words
};

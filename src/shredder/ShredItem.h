#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>
#include <string>

// One row of the File Shredder's list, or one item of a run.
struct ShredItem {
    QString name;    // last path component, for showing
    QIcon icon;      // rows only; made on the main thread
    std::string url; // the full path, as the file system spells it
    QString type;    // "Folder", else the extension
    int64_t size = 0; // 0 for folders listed by the page
    bool isDir = false;
    bool isSelect = true;
};

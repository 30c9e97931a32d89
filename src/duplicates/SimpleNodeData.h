#pragma once

#include "duplicates/TreeNodeData.h"
#include "platform/ItemRemover.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A group of equal files or bundles, or one copy. A copy's name is the full path that
// deleting it removes, kept as the file system's bytes.
class SimpleNodeData : public TreeNodeData {
public:
    SimpleNodeData(std::string nodeName, bool leaf);
    static std::unique_ptr<SimpleNodeData> leafDataWithName(std::string name);
    static std::unique_ptr<SimpleNodeData> groupDataWithName(std::string name);

    bool isGroup() const { return !isLeaf; }
    QString shownName() const { return QString::fromStdString(name); }

    int compareName(const TreeNodeData &other) const override;
    int compareSize(const TreeNodeData &other) const override;
    int compareDate(const TreeNodeData &other) const override;
    int compareNameR(const TreeNodeData &other) const override;
    int compareSizeR(const TreeNodeData &other) const override;
    int compareDateR(const TreeNodeData &other) const override;

    std::string name;
    // What the icon shows: a copy's path, or a group's file type ("APP" for bundles).
    std::string iconRep;
    bool isLeaf = false;
    bool isExpandable = true;
    uint64_t fileSize = 0;
    // A file copy: who it was when the search saw it. It is deleted only while it still is.
    std::optional<platform::ItemIdentity> identity;
    QString extendName;
    bool mark = false;
    // A copy: 0 or 1 (ticked). A group: 0 none, 1 all, 2 some of its copies ticked.
    int32_t selectNum = 0;
    // A group's type, 1 to 6; 0 before typing.
    int32_t fileType = 0;
    QDateTime modificationDate;
    // A group's "ticked/copies" label.
    QString showSelectNumStr;
};

#pragma once

#include "internet/KindTarget.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One found browser, or one data kind of it. A browser node owns its kind nodes; a kind
// points back at its browser, which outlives it.
struct BrowserNode {
    BrowserNode *parObj = nullptr;
    QString name;                                    // display name, or the kind's key
    std::vector<std::shared_ptr<BrowserNode>> kinds; // a browser's kinds
    QString size;                                    // a kind's value text
    QStringList urlStr;                              // a kind's path formats
    QString failure;                                 // a kind: why its last cleaning left something
    QString iconName;                                // a kind's image name; empty for none
    // A browser: where it was found (desktop entry or .app folder) and the entry's Icon;
    // the picture is made on the main thread.
    std::string appPath;
    QString appIcon;
    // A browser: the profiles its kinds cover, as shown, and those they leave, each with why.
    QStringList profiles;
    QStringList refused;
    int32_t isSelect = 0; // browser: 0 none, 1 all, 2 some; kind: 0 or 1
    KindTarget target;    // a kind: what the scan found to measure and clean

    bool isBrowser() const { return parObj == nullptr; }
};

using BrowserList = std::vector<std::shared_ptr<BrowserNode>>;

// The tick rules of the two lists.
namespace BrowserTicks {
// A click on the node's box: 0 and 2 become 1, 1 becomes 0; a browser's kinds follow it, a
// kind's browser becomes 1, 2 or 0 as all, some or none of its kinds are ticked.
void click(BrowserNode &node);
// Whether Clean has something to do.
bool anyChecked(const BrowserList &browsers);
} // namespace BrowserTicks

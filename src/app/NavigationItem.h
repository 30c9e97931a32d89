#pragma once

#include <QString>

class NavigationCell;

// One navigation cell: the tool it stands for, its two icons and whether it is selected.
struct NavigationItem {
    QString cellName;
    QString cellIcon;       // image of the unselected cell
    QString selectCellIcon; // image of the selected cell
    int cellID = 0;
    bool cellSelected = false;
    NavigationCell *cellController = nullptr;
};

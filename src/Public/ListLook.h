#pragma once

#include <QColor>

class QAbstractItemView;
class QHeaderView;

// The look every list of the program shares: white rows, one pale highlighted row, no
// platform selection highlight, and our own flat header 26 points high.
class ListLook {
public:
    ListLook() = delete;

    // Gives the view the shared palette and behaviour; the view installs its own header.
    static void apply(QAbstractItemView *view);
    static QColor rowFill(bool highlighted);
};

#pragma once

#include "kit/ImageAndTextCell.h"

// The name column of the Large File Cleaner's list: the entry's icon at 22 × 22 in a strip of
// 25 points, set in 9 points and a point above the middle, and its name 14 points after the
// strip, ending 6 points before the column's edge.
class FileNameCell : public ImageAndTextCell {
    Q_OBJECT
public:
    explicit FileNameCell(QObject *parent = nullptr);
};

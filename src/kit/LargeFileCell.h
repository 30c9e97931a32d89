#pragma once

#include "kit/ImageAndTextCell.h"

// The image-and-text cell of the large-file lists: a smaller icon, set in from the edge, and
// the text inset after it.
class LargeFileCell : public ImageAndTextCell {
    Q_OBJECT
public:
    explicit LargeFileCell(QObject *parent = nullptr);
};

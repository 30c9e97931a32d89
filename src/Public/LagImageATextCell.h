#pragma once

#include "Public/ImageAndTextCell.h"

// The image-and-text cell of the large-file lists: a smaller icon, set in from the edge, and
// the text inset after it.
class LagImageATextCell : public ImageAndTextCell {
    Q_OBJECT
public:
    explicit LagImageATextCell(QObject *parent = nullptr);
};

#pragma once

#include "Public/ImageAndTextCell.h"

// The name cell of the related-files outline: the icon 24 x 24 in a strip of 27 at the left
// edge, 3 in and centred, the name 8 after the strip.
class UninstallCell : public ImageAndTextCell {
    Q_OBJECT
public:
    explicit UninstallCell(QObject *parent = nullptr);
};

#pragma once

#include "kit/ImageAndTextCell.h"

// The name cell of the Quit APPs list: the application's icon, 22 points square, in a strip
// at the left, and the name after it.
class QuitAppTextCell : public ImageAndTextCell {
    Q_OBJECT
public:
    explicit QuitAppTextCell(QObject *parent = nullptr);
};

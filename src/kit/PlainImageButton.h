#pragma once

#include "kit/ImageButton.h"

// An image-only button that takes the size of its normal image.
class PlainImageButton : public ImageButton {
    Q_OBJECT
public:
    explicit PlainImageButton(QWidget *parent = nullptr);

protected:
    void imagesChanged() override;
    bool drawsFromSourceRect() const override { return true; }
};

#pragma once

#include "Public/ImageButton.h"

// An image-only button that takes the size of its normal image.
class ZKImageButton : public ImageButton {
    Q_OBJECT
public:
    explicit ZKImageButton(QWidget *parent = nullptr);

protected:
    void imagesChanged() override;
    bool drawsFromSourceRect() const override { return true; }
};

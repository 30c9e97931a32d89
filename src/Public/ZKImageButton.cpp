/*
 * Resizes itself to the destination rectangle whenever the images change and that rectangle is
 * non-empty.
 */
#include "Public/ZKImageButton.h"

ZKImageButton::ZKImageButton(QWidget *parent) : ImageButton(parent) {}

void ZKImageButton::imagesChanged()
{
    if (!dstRect().isEmpty())
        resize(dstRect().size().toSize());
}

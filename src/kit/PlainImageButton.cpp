/*
 * Resizes the button to the non-empty dstRect size whenever its images change.
 */
#include "kit/PlainImageButton.h"

PlainImageButton::PlainImageButton(QWidget *parent) : ImageButton(parent) {}

void PlainImageButton::imagesChanged()
{
    if (!dstRect().isEmpty())
        resize(dstRect().size().toSize());
}

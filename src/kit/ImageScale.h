#pragma once

#include <QPixmap>
#include <QSizeF>

// Image resizing for icons shown in lists.
class ImageScale {
public:
    ImageScale() = delete;

    // A scaled copy of `image`, the caller's image unchanged; a null image for a null one.
    // Proportionally: the whole image fits in `size`, keeping its aspect.
    static QPixmap scaleImage(const QPixmap &image, const QSizeF &size, bool proportionally);
};

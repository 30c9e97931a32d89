/*
 * Scales a pixmap to a size in points, keeping its device pixel ratio so that it stays sharp.
 */
#include "kit/ImageScale.h"

QPixmap ImageScale::scaleImage(const QPixmap &image, const QSizeF &size, bool proportionally)
{
    if (image.isNull())
        return {};
    const QSizeF original = image.deviceIndependentSize();
    QSizeF target = size;
    if (proportionally) {
        // Fitting 100x50 into 40x40 gives fx 0.4, fy 0.8 and f 0.4, so the target is 40x20, which
        // is 80x40 pixels at ratio 2.
        const float fx = float(size.width() / original.width());
        const float fy = float(size.height() / original.height());
        const float f = std::min(fx, fy);
        target = QSizeF(original.width() * f, original.height() * f);
    }
    const qreal ratio = image.devicePixelRatio();
    QPixmap scaled = image.scaled((target * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

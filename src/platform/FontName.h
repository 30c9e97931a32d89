#pragma once

#include <QFont>
#include <QString>

namespace platform {

// Fonts are kept in the settings by name: the family, a hyphen and the weight
// ("DejaVu Sans-Bold", "Cantarell-Light"), the way font names carry their face.
QString fontName(const QFont &font);
// The font a name stands for, at a size in pixels. A name without a known weight after its
// last hyphen is a family name at regular weight.
QFont fontWithName(const QString &name, qreal pixelSize);

} // namespace platform

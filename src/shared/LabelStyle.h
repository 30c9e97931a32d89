#pragma once

#include <QColor>
#include <QString>

class QFont;
class QPixmap;

// Texts and images as the pages' labels show them.
class LabelStyle {
public:
    LabelStyle() = delete;

    // Rich text for a QLabel: `mainStr` in `mainColor` and `normalFont`, with the first
    // occurrence of `changeStr` in `changeColor` and `font`'s face at `fontFloat` pixels, the
    // paragraph centred. When `changeStr` does not occur, "Failed _1" is logged and the whole
    // text is in the main colour and normal font, not centred. Texts are escaped.
    static QString emphasised(const QString &mainStr, const QColor &mainColor, const QString &changeStr,
                              const QColor &changeColor, const QFont &font, const QFont &normalFont, float fontFloat);

    // Scales `image` itself to 120 x 120 (turned upside down when `flipFlag`) and answers a copy.
    static QPixmap bigImage(QPixmap &image, bool flipFlag);
};

// A colour from 0-255 device RGB components and an alpha from 0 to 1.
QColor getColor(float red, float green, float blue, float alpha);

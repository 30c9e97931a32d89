/*
 * Builds the rich text and images the page labels show. emphasised wraps the main text in a div
 * whose style comes from cssColor and cssFont, putting the first occurrence of the change text in
 * a span with its own colour and font; bigImage rescales a pixmap in place and hands back a copy;
 * getColor turns 0-255 components into a QColor.
 */
#include "shared/LabelStyle.h"

#include "platform/Log.h"

#include <QFont>
#include <QPixmap>
#include <QTransform>

namespace {

QString cssColor(const QColor &color)
{
    // Red, green and blue are whole numbers; alpha has three decimals, so an alpha of 0.5 gives
    // "rgba(r,g,b,0.500)".
    return QString("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QString cssFont(const QFont &font, qreal pixelSize)
{
    // Rich text takes whole pixels only: "20.0px" would be ignored.
    return QString("font-family:'%1'; font-size:%2px; font-weight:%3; font-style:%4")
        .arg(font.family().toHtmlEscaped())
        .arg(qRound(pixelSize))
        .arg(font.weight())
        .arg(font.italic() ? "italic" : "normal");
}

qreal pixelSizeOf(const QFont &font)
{
    // A pixel size is used when set; otherwise the point size is used as the pixel number, and 13
    // when neither is positive.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() > 0 ? font.pointSizeF() : 13;
}

} // namespace

QString LabelStyle::emphasised(const QString &mainStr, const QColor &mainColor, const QString &changeStr,
                               const QColor &changeColor, const QFont &font, const QFont &normalFont, float fontFloat)
{
    const QString normalStyle = "color:" + cssColor(mainColor) + "; " + cssFont(normalFont, pixelSizeOf(normalFont));
    // An empty change text counts as not found, since indexOf of an empty string would match at 0.
    const qsizetype at = changeStr.isEmpty() ? -1 : mainStr.indexOf(changeStr);
    if (at < 0) {
        platform::log(QStringLiteral("Failed _1: the emphasised text \"%1\" is not in \"%2\"").arg(changeStr, mainStr));
        return QString("<div style=\"white-space:pre-wrap; %1\">%2</div>").arg(normalStyle, mainStr.toHtmlEscaped());
    }
    const QString changeStyle = "color:" + cssColor(changeColor) + "; " + cssFont(font, fontFloat);
    // The text splits around the match: main "Free 3 GB" with change "3 GB" gives at = 5, left
    // "Free ", span "3 GB", rest "".
    return QString("<div align=\"center\" style=\"white-space:pre-wrap; %1\">%2<span style=\"%3\">%4</span>%5</div>")
        .arg(normalStyle, mainStr.left(at).toHtmlEscaped(), changeStyle, changeStr.toHtmlEscaped(),
             mainStr.mid(at + changeStr.size()).toHtmlEscaped());
}

QPixmap LabelStyle::bigImage(QPixmap &image, bool flipFlag)
{
    if (image.isNull())
        return image;
    const qreal ratio = image.devicePixelRatio();
    // The target is multiplied by the device pixel ratio, so at ratio 2 the pixmap is 240 x 240
    // device pixels, 120 x 120 logical.
    QPixmap scaled = image.scaled(QSize(120, 120) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A scale of (1, -1) mirrors the image top to bottom.
    if (flipFlag)
        scaled = scaled.transformed(QTransform::fromScale(1, -1));
    scaled.setDevicePixelRatio(ratio);
    // The caller's pixmap is replaced by the scaled one before the copy is returned.
    image = scaled;
    return scaled.copy();
}

QColor getColor(float red, float green, float blue, float alpha)
{
    // Each component is divided by 255, e.g. 255 gives 1.0 and 128 about 0.502; alpha is passed on
    // unchanged.
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), alpha);
}

/*
 * Holds an icon, a title and a title colour, and repaints on each change. paintEvent and sizeHint
 * use the same inset constants as imageRect and titleRect, so the icon sits in a strip at the left
 * and the title takes the rest, elided on the right when it does not fit.
 */
#include "disks/VolumeIconTitleCell.h"

#include <QPainter>

#include <cmath>

VolumeIconTitleCell::VolumeIconTitleCell(QWidget *parent) : QWidget(parent), titleColor_(Qt::black) {}

void VolumeIconTitleCell::setImage(const QPixmap &image)
{
    image_ = image;
    update();
}

void VolumeIconTitleCell::setTitle(const QString &title)
{
    title_ = title;
    update();
}

void VolumeIconTitleCell::setTitleColor(const QColor &color)
{
    titleColor_ = color;
    update();
}

QRect VolumeIconTitleCell::imageRect(const QRect &frame) const
{
    if (image_.isNull())
        return {};
    // Rounds half the spare height up. A 25-pixel frame leaves 5 spare, which puts the icon 3
    // below the top, so an odd pixel goes above.
    const int top = frame.top() + int(std::ceil((frame.height() - imageSide) / 2.0));
    return QRect(frame.left() + imageInset, top, imageSide, imageSide);
}

QRect VolumeIconTitleCell::titleRect(const QRect &frame) const
{
    // The title starts 28 pixels in with an icon (strip plus inset) and 5 without one.
    const int left = image_.isNull() ? 0 : stripWidth;
    return frame.adjusted(left + titleInset, 0, 0, 0);
}

QSize VolumeIconTitleCell::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Width is the text advance plus 5, plus 23 with an icon or 3 without; height is at least the
    // icon's 20.
    const int extra = image_.isNull() ? imageInset : imageSide + imageInset;
    return {metrics.horizontalAdvance(title_) + titleInset + extra, std::max(metrics.height(), imageSide)};
}

void VolumeIconTitleCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull())
        painter.drawPixmap(imageRect(rect()), image_);
    painter.setPen(titleColor_);
    const QRect text = titleRect(rect());
    // The text is elided against the title rect's width, so a long name ends in an ellipsis
    // instead of being clipped.
    const QString shown = QFontMetrics(font()).elidedText(title_, Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

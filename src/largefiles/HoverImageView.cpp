/*
 * A QLabel showing normalImage_, swapped for hoverImage_ while the pointer is over it; hovered_
 * records which is shown.
 */
#include "largefiles/HoverImageView.h"

HoverImageView::HoverImageView(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_Hover);
    setAlignment(Qt::AlignCenter);
}

void HoverImageView::setNormalImage(const QPixmap &image)
{
    normalImage_ = image;
    if (!hovered_)
        setPixmap(image);
}

void HoverImageView::setHoverImage(const QPixmap &image)
{
    hoverImage_ = image;
}

void HoverImageView::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // A disabled label keeps its image and hovered_ unchanged.
    if (!isEnabled())
        return;
    hovered_ = true;
    setPixmap(hoverImage_);
}

void HoverImageView::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (!isEnabled())
        return;
    hovered_ = false;
    setPixmap(normalImage_);
}

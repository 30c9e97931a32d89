/*
 * A label that shows one of two pixmaps: the hover image while the mouse is over it and the normal
 * one otherwise, switching only while enabled. hovered_ keeps setNormalImage from replacing the
 * hover image during a hover.
 */
#include "LagFile/AnimationHoverImageView.h"

AnimationHoverImageView::AnimationHoverImageView(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_Hover);
    setAlignment(Qt::AlignCenter);
}

void AnimationHoverImageView::setNormalImage(const QPixmap &image)
{
    normalImage_ = image;
    if (!hovered_)
        setPixmap(image);
}

void AnimationHoverImageView::setHoverImage(const QPixmap &image)
{
    hoverImage_ = image;
}

void AnimationHoverImageView::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (!isEnabled())
        return;
    hovered_ = true;
    setPixmap(hoverImage_);
}

void AnimationHoverImageView::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (!isEnabled())
        return;
    hovered_ = false;
    setPixmap(normalImage_);
}

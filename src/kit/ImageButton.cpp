/*
 * Button drawn from images. setImageFromFileNormalName loads the four pixmaps and sizes the
 * drawing rectangle through the overridable imageRect. It then calls imagesChanged. paintEvent
 * picks an image from the enabled look, the pressed flag and the hover flag, and uses the style's
 * bevel when there is no normal image. Subclasses draw on top through paintOverImage. The mouse
 * handlers keep the two flags current.
 */
#include "kit/ImageButton.h"

#include "platform/Bundle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

ImageButton::ImageButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setImageFromFileNormalName(const QString &normal, const QString &active, const QString &hover,
                                             const QString &disable)
{
    // Empty names give null pixmaps, so those states draw nothing.
    const auto load = [](const QString &name) { return name.isEmpty() ? QPixmap() : platform::Bundle::image(name); };
    normalName_ = normal;
    normalImage_ = load(normal);
    activeImage_ = load(active);
    hoverImage_ = load(hover);
    disableImage_ = load(disable);
    dstRect_ = imageRect(normalImage_);
    // Both rectangles are in logical units; the source rectangle starts equal to the destination.
    srcRect_ = dstRect_;
    imagesChanged();
    update();
}

QRectF ImageButton::imageRect(const QPixmap &normal) const
{
    return QRectF(QPointF(0, 0), normal.deviceIndependentSize());
}

void ImageButton::setIsFocus(bool focus)
{
    isFocus_ = focus;
    update();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded corners clip both the image and the bevel fallback.
    if (cornerRadius_ > 0) {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(corners);
    }
    if (normalImage_.isNull()) {
        QStyleOptionButton option;
        option.initFrom(this);
        if (isDown())
            option.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        paintOverImage(painter);
        return;
    }

    const QPixmap *image = &disableImage_;
    if (showsEnabledLook())
        image = isTracking_ ? &activeImage_ : isFocus_ ? &hoverImage_ : &normalImage_;
    if (!image->isNull()) {
        const qreal ratio = image->devicePixelRatio();
        const QRectF source =
            drawsFromSourceRect() ? QRectF(srcRect_.topLeft() * ratio, srcRect_.size() * ratio) : QRectF(image->rect());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(dstRect_, *image, source);
    }
    paintOverImage(painter);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        isTracking_ = true;
        // repaint rather than update, so the pressed look shows at once.
        repaint();
    }
    QAbstractButton::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Back to the resting look before the click's action runs: it may open a modal dialog.
    if (isTracking_ && event->button() == Qt::LeftButton) {
        isTracking_ = false;
        repaint();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    // Hover is set only while the button is enabled, but leaving always clears it.
    if (isEnabled())
        setIsFocus(true);
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    setIsFocus(false);
    QAbstractButton::leaveEvent(event);
}

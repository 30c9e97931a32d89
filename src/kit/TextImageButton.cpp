/*
 * Adds a centred text label and its own enabled flag to ImageButton. setLabel stores the label's
 * rect and pixel size, and paintOverImage draws the label in a colour from labelColorFor.
 * mousePressEvent lets a press through only when the flag is set.
 */
#include "kit/TextImageButton.h"

#include "shared/LabelStyle.h"

#include <QMouseEvent>
#include <QPainter>

TextImageButton::TextImageButton(QWidget *parent) : ImageButton(parent) {}

void TextImageButton::setTextWithName(const QString &text)
{
    // For a 32-high button, the label rect starts at y 6 and is 17 high, drawn at 14 pixels.
    setLabel(text, QRectF(0, (height() - 20) / 2.0, width(), 17), 14);
}

void TextImageButton::setLabel(const QString &text, const QRectF &rect, int pixelSize)
{
    hasLabel_ = true;
    labelRect_ = rect;
    labelPixelSize_ = pixelSize;
    setText(text);
    update();
}

void TextImageButton::setButtonEnabled(bool enabled)
{
    // isDisabled_ holds true for an enabled button, and both showsEnabledLook and mousePressEvent
    // read it that way.
    isDisabled_ = enabled;
    repaint();
}

bool TextImageButton::showsEnabledLook() const
{
    return isEnabled() && isDisabled_;
}

QColor TextImageButton::labelColorFor(bool enabledLook) const
{
    if (!enabledLook)
        return getColor(226, 226, 226, 1);
    return normalImageName() == "btn_sec" ? getColor(107, 107, 107, 1) : getColor(74, 186, 71, 1);
}

QColor TextImageButton::labelColor() const
{
    // A button without images draws as a plain button and keeps the enabled colour.
    return labelColorFor(!hasNormalImage() || showsEnabledLook());
}

void TextImageButton::paintOverImage(QPainter &painter)
{
    if (!hasLabel_)
        return;
    QFont labelFont = font();
    labelFont.setPixelSize(labelPixelSize_);
    painter.setFont(labelFont);
    painter.setPen(labelColor());
    painter.drawText(labelRect_, Qt::AlignCenter, text());
}

void TextImageButton::mousePressEvent(QMouseEvent *event)
{
    // Decided at the press: a press that is let through ends as an ordinary click.
    if (!isDisabled_) {
        // The ignored press passes on to the parent widget, so the button neither shows as pressed
        // nor clicks.
        event->ignore();
        return;
    }
    ImageButton::mousePressEvent(event);
}

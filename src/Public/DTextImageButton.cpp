/*
 * Image button with a centred text label. The first call to setTextWithName places the label: it
 * is vertically centred and lifted a little. Later calls only replace the text. The label colour
 * is picked from the name of the normal image.
 */
#include "Public/DTextImageButton.h"

DTextImageButton::DTextImageButton(QWidget *parent) : TextImageButton(parent)
{
    setCornerRadius(4);
}

void DTextImageButton::setTextWithName(const QString &text, float fontSize)
{
    if (hasLabel()) {
        setText(text);
        update();
        return;
    }
    // Example: a 40-high button with 14-point text gets label height 17 and lift 1, so y = (40 -
    // 17) / 2 - 1 = 10.5.
    const float labelHeight = fontSize >= 16 ? 18 : 17;
    const float lift = normalImageName() == "btn_add_pri" ? 4 : 1;
    const float y = (height() - labelHeight) / 2 - lift;
    setLabel(text, QRectF(0, y, width(), labelHeight), qRound(fontSize));
}

QRectF DTextImageButton::imageRect(const QPixmap &) const
{
    return QRectF(rect());
}

QColor DTextImageButton::labelColorFor(bool enabledLook) const
{
    const QString name = normalImageName();
    if (name == "btn_s_normal")
        return QColor(0, 0, 0, qRound(0.2 * 255));
    if (name == "btn_pril_normal" || name == "btn_main")
        return QColor(255, 255, 255);
    if (name == "btn_secl_normal")
        return QColor(109, 120, 138, enabledLook ? 255 : qRound(0.3 * 255));
    if (name == "btn_format")
        return enabledLook ? QColor(74, 186, 71) : QColor(226, 226, 226);
    // Any other image name gets white at 70% opacity, or 30% when the button does not look
    // enabled.
    return QColor(255, 255, 255, qRound((enabledLook ? 0.7 : 0.3) * 255));
}

/*
 * Extends TextImageButton with 4-point corners, an image stretched over the whole button, a label
 * placed by font size, and label colours chosen from the normal image's name.
 */
#include "kit/RoundedTextImageButton.h"

#include "shared/LabelStyle.h"

RoundedTextImageButton::RoundedTextImageButton(QWidget *parent) : TextImageButton(parent)
{
    setCornerRadius(4);
}

void RoundedTextImageButton::setTextWithName(const QString &text, float fontSize)
{
    if (hasLabel()) {
        setText(text);
        update();
        return;
    }
    // For a 32-high button at font size 14, the height is 17 and the lift 1, so y = (32 - 17) / 2
    // - 1 = 6.5.
    const float labelHeight = fontSize >= 16 ? 18 : 17;
    const float lift = normalImageName() == "btn_add_pri" ? 4 : 1;
    const float y = (height() - labelHeight) / 2 - lift;
    setLabel(text, QRectF(0, y, width(), labelHeight), qRound(fontSize));
}

QRectF RoundedTextImageButton::imageRect(const QPixmap &) const
{
    return QRectF(rect());
}

QColor RoundedTextImageButton::labelColorFor(bool enabledLook) const
{
    const QString name = normalImageName();
    if (name == "btn_s_normal")
        return getColor(0, 0, 0, 0.2f);
    if (name == "btn_pril_normal" || name == "btn_main")
        return getColor(255, 255, 255, 1);
    if (name == "btn_secl_normal")
        return getColor(109, 120, 138, enabledLook ? 1 : 0.3f);
    if (name == "btn_format")
        return enabledLook ? getColor(74, 186, 71, 1) : getColor(226, 226, 226, 1);
    // Image names not listed above fall back to white at 0.7 alpha when the look is enabled and
    // 0.3 when it is not.
    return getColor(255, 255, 255, enabledLook ? 0.7f : 0.3f);
}

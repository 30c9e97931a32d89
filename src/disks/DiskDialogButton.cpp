/*
 * Makes an enabled image button at the given frame on the parent. For primary it uses btn_pri,
 * btn_pri_press twice (pressed and hover) and btn_pri_disable; otherwise it uses the same names on
 * btn_sec.
 */
#include "disks/DiskDialogButton.h"

#include "kit/TextImageButton.h"

TextImageButton *makeDialogButton(QWidget *parent, const QRect &frame, const QString &title, bool primary)
{
    auto *button = new TextImageButton(parent);
    button->setGeometry(frame);
    const QString base = primary ? QStringLiteral("btn_pri") : QStringLiteral("btn_sec");
    button->setImageFromFileNormalName(base, base + "_press", base + "_press", base + "_disable");
    button->setTextWithName(title);
    button->setButtonEnabled(true);
    return button;
}

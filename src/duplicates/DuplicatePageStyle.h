#pragma once

#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QColor>
#include <QRect>
#include <QString>

// What the Duplicate Cleaner's pages share of their look.
namespace DuplicatePageStyle {

inline QColor textColor()
{
    return getColor(51, 51, 51, 1);
}

inline QColor greyText()
{
    return getColor(140, 146, 156, 1);
}

// The framed button of the pages (Add, Stop, Delete), enabled, under an object name.
inline TextImageButton *button(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *button = new TextImageButton(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                       "new_btn_scan_disable");
    button->setTextWithName(text);
    button->setButtonEnabled(true);
    return button;
}

} // namespace DuplicatePageStyle

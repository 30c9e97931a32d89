/*
 * Sets one colour on all three text roles of a button's palette, whichever one its style reads for
 * the title.
 */
#include "kit/ButtonAdditions.h"

#include <QAbstractButton>

void ButtonAdditions::setTitleTextColor(QAbstractButton *button, const QColor &color)
{
    QPalette palette = button->palette();
    for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(role, color);
    button->setPalette(palette);
}

/*
 * Both constructors end in the text one, which makes the button flat with a hand cursor.
 */
#include "Public/QVHandButton.h"

QVHandButton::QVHandButton(QWidget *parent) : QVHandButton(QString(), parent) {}

QVHandButton::QVHandButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

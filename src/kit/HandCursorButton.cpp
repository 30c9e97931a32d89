/*
 * Builds a flat push button that shows the pointing-hand cursor; the constructor without text
 * passes an empty label.
 */
#include "kit/HandCursorButton.h"

HandCursorButton::HandCursorButton(QWidget *parent) : HandCursorButton(QString(), parent) {}

HandCursorButton::HandCursorButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

#include "disks/VolumeTextCell.h"

#include <QPainter>

VolumeTextCell::VolumeTextCell(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_TransparentForMouseEvents); // clicks select the row beneath
    setStyleSheet(QStringLiteral("background: transparent;"));
}

QColor VolumeTextCell::caretColor()
{
    return QColor::fromRgbF(1, 1, 1, 0.6f);
}

void VolumeTextCell::paintEvent(QPaintEvent *event)
{
    const bool editing = hasFocus() && !isReadOnly();
    QLineEdit::paintEvent(event);
    if (!editing)
        return;
    // The line edit draws its caret in the text colour; ours goes over it.
    QPainter painter(this);
    const QRect caret = cursorRect();
    painter.fillRect(QRect(caret.center().x() - 1, caret.top(), 2, caret.height()), caretColor());
}

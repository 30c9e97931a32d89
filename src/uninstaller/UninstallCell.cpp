/*
 * Paints the related-files name cell with the base cell's metrics, and shifts the rows of a
 * group's items right by the child indent.
 */
#include "uninstaller/UninstallCell.h"

UninstallCell::UninstallCell(QObject *parent)
    : ImageAndTextCell(Metrics{27, QSize(24, 24), false, 3, 24, 8, 0, -0.5}, parent)
{
}

void UninstallCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem indented(option);
    // Only a row under a group has a valid parent, so top-level rows keep the full width.
    if (index.parent().isValid())
        indented.rect.setLeft(indented.rect.left() + childIndent);
    ImageAndTextCell::paint(painter, indented, index);
}

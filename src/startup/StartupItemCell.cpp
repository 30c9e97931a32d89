/*
 * Paints the name column: a 22-point icon inset from the left with the row's text beside it, both
 * centred vertically. The geometry comes from the two static rect helpers.
 */
#include "startup/StartupItemCell.h"

#include "shared/CommonUtilities.h"

#include <QIcon>
#include <QPainter>

QRect StartupItemCell::imageRect(const QRect &cell)
{
    // For a 50-high cell at y 0, (50 - 22 + 1) / 2 = 14, so the icon spans 14 to 36.
    return QRect(cell.x() + imageInset, cell.y() + (cell.height() - imageSide + 1) / 2, imageSide, imageSide);
}

QRect StartupItemCell::textRect(const QRect &cell)
{
    // The text starts at x + 12 + 22 + 11 = 45, in a fixed 200 by 18 box.
    return QRect(
        QPoint(cell.x() + imageInset + imageSide + textGap, cell.y() + (cell.height() - textSize.height()) / 2),
        textSize);
}

void StartupItemCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    painter->save();
    if (const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>(); !icon.isNull()) {
        // Only a 25-wide left strip gets the background, and only for rows with an icon.
        if (opt.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(QRect(opt.rect.x(), opt.rect.y(), stripWidth, opt.rect.height()), opt.backgroundBrush);
        icon.paint(painter, imageRect(opt.rect));
    }
    if (!opt.text.isEmpty()) {
        const QRect text = textRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(getColor(102, 102, 102, 1));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

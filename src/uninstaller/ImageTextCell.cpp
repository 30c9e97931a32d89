/*
 * Paints the name cell of the Uninstaller's list. Static helpers place the icon, the name and the
 * identifier relative to the cell's rectangle, and paint draws each text shortened with an
 * ellipsis so it never runs past the cell's right edge.
 */
#include "uninstaller/ImageTextCell.h"

#include "shared/CommonUtilities.h"

#include <QIcon>
#include <QPainter>

QRect ImageTextCell::iconRect(const QRect &cell)
{
    return QRect(cell.x() + 5, cell.y() + 8, 32, 32);
}

QRect ImageTextCell::primaryRect(const QRect &cell, bool hasSecondary)
{
    // Text starts two pixels short of the cell's height from its left edge. For a 48-pixel row
    // that is x + 46, past the icon's x + 5 to x + 37.
    return QRect(cell.x() + cell.height() - 2, cell.y() + (hasSecondary ? 6 : 15), 300, 20);
}

QRect ImageTextCell::secondaryRect(const QRect &cell)
{
    // The identifier sits just below the middle: a 48-pixel row puts it at y + 25.
    return QRect(cell.x() + cell.height() - 2, cell.y() + cell.height() / 2 + 1, 200, 20);
}

void ImageTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const QString primary = index.data(Qt::DisplayRole).toString();
    const QString secondary = index.data(Qt::UserRole).toString();
    // save and restore keep this cell's font, pen and render hint from reaching the next thing
    // painted.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>(); !icon.isNull())
        icon.paint(painter, iconRect(cell));
    const auto drawText = [&](const QString &text, const QRect &frame, int pixelSize, const QColor &colour) {
        QFont font = option.font;
        font.setPixelSize(pixelSize);
        painter->setFont(font);
        painter->setPen(colour);
        // For a cell at x 0 that is 250 wide, right() is 249. A name at x 46 then gets min(300,
        // 203) = 203 pixels, and the elided text is cut to that width.
        const int width = std::min(frame.width(), cell.right() - frame.x());
        painter->drawText(QRect(frame.topLeft(), QSize(width, frame.height())), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    };
    if (!primary.isEmpty())
        drawText(primary, primaryRect(cell, !secondary.isEmpty()), 14, getColor(51, 51, 51, 1));
    if (!secondary.isEmpty())
        drawText(secondary, secondaryRect(cell), 12, getColor(153, 153, 153, 1));
    painter->restore();
}

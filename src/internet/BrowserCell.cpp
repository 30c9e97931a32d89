/*
 * Paints a row with an optional icon and a title cut short to fit. paint takes a pixmap from the
 * decoration role and draws it 9 pixels in, centred vertically. The title box from titleRect
 * starts past the icon, and without an icon the title is right-aligned in a box at the row's left
 * edge. sizeHint widens the base hint by 3 plus the icon width.
 */
#include "internet/BrowserCell.h"

#include "shared/CommonUtilities.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

BrowserCell::BrowserCell(QSize iconSize, qreal subWidth, QObject *parent)
    : QStyledItemDelegate(parent), iconSize_(iconSize), subWidth_(subWidth)
{
}

QRectF BrowserCell::titleRect(const QRect &cellFrame, bool withIcon) const
{
    constexpr qreal height = 18;
    // The offset depends on icon size: an icon 20 wide starts the title 30 pixels in, and one 32
    // wide starts it 48 in.
    const qreal x = !withIcon ? cellFrame.x() : cellFrame.x() + (iconSize_.width() < 25 ? 30 : 48);
    // The box is subWidth_ wide whatever the cell's width, and 18 tall, centred. For example, a
    // cell at y 100 that is 40 tall puts the box at y 111.
    return QRectF(x, cellFrame.y() + (cellFrame.height() - height) / 2, subWidth_, height);
}

void BrowserCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    QPixmap image;
    // Only QIcon and QPixmap decorations are drawn, and anything else leaves the row without an
    // icon.
    if (decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon)
        image = decoration.value<QIcon>().pixmap(iconSize_, painter->device()->devicePixelRatioF());
    else if (decoration.typeId() == QMetaType::QPixmap)
        image = decoration.value<QPixmap>();
    const bool withIcon = !image.isNull();
    const QRect frame = option.rect;
    // Saving and restoring keeps the render hint, font and pen from carrying over into the next
    // rows.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (withIcon) {
        const QRect target(frame.x() + 9, frame.y() + (frame.height() - iconSize_.height()) / 2, iconSize_.width(),
                           iconSize_.height());
        painter->drawPixmap(target, image);
    }
    const QString title = index.data(Qt::DisplayRole).toString();
    if (!title.isEmpty()) {
        const QRectF box = titleRect(frame, withIcon);
        painter->setFont(option.font);
        painter->setPen(getColor(51, 51, 51, 1));
        const QString shown = option.fontMetrics.elidedText(title, Qt::ElideRight, int(box.width()));
        painter->drawText(box, (withIcon ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, shown);
    }
    painter->restore();
}

QSize BrowserCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Adds the icon width whenever any decoration is set, whatever its type.
    size.setWidth(size.width() + 3 + (index.data(Qt::DecorationRole).isNull() ? 0 : iconSize_.width()));
    return size;
}

#pragma once

#include <QSize>
#include <QStyledItemDelegate>

// A cell of the browser and kind lists: the row's icon (Qt::DecorationRole) at `iconSize`, 9
// points from the left edge and vertically centred, then its title in a box `subWidth` wide,
// cut off at the tail. Without an icon the title is right-aligned in a box at the left edge.
class BrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    BrowserCell(QSize iconSize, qreal subWidth, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the title goes in a cell of that frame, with or without an icon.
    QRectF titleRect(const QRect &cellFrame, bool withIcon) const;

private:
    QSize iconSize_;
    qreal subWidth_;
};

#pragma once

#include <QStyledItemDelegate>

// The name cell of the Startup Items table: the row's icon (Qt::DecorationRole), 22 x 22,
// 12 points in from the cell's left edge and vertically centred, then its name in grey,
// cut at the end when too long.
class StartupItemCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int imageInset = 12;
    static constexpr int imageSide = 22;
    static constexpr int stripWidth = 25;
    static constexpr int textGap = 11;
    static constexpr QSize textSize{200, 18};

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect imageRect(const QRect &cell);
    static QRect textRect(const QRect &cell);
};

#pragma once

#include <QStyledItemDelegate>

// The review outline's name cell: a group's name, or a copy's path as CopyNameElision shortens
// it among the copies of its group, after the row's icon.
class CopyNameCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

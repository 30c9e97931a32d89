#pragma once

#include <QStyledItemDelegate>

// The name cell of the Uninstaller's list: the icon (Qt::DecorationRole) 32 x 32 near the left
// edge, the name (Qt::DisplayRole) in dark grey and below it the identifier (Qt::UserRole) in
// light grey; the name alone sits in the middle when there is no identifier.
class ImageTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect iconRect(const QRect &cell);
    // Where the name goes, with or without an identifier below it.
    static QRect primaryRect(const QRect &cell, bool hasSecondary);
    static QRect secondaryRect(const QRect &cell);
};

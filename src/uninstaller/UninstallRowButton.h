#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// The uninstall button of a row: the image "cell_uninstall" in the middle of the cell,
// "cell_uninstall_hover" under the pointer; a click on it reports the row.
class UninstallRowButton : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int side = 24;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect buttonRect(const QRect &cell);

signals:
    void clicked(int row);

private:
    QPersistentModelIndex hovered_;
};

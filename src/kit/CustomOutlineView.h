#pragma once

#include "kit/ListLook.h"

#include <QTreeView>

#include <cstdint>

// An outline with the program's flat look; the row `rowNum` (counted over the rows on
// display, expanded children included) is filled pale blue-grey, and the fill follows that
// item through a sort.
class CustomOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit CustomOutlineView(QWidget *parent = nullptr);

    int64_t rowNum() const { return highlight_.row(); }
    void setRowNum(int64_t row);
    void setModel(QAbstractItemModel *model) override;
    // The display row of an index, counted from the top over expanded rows; -1 when hidden.
    int64_t rowForIndex(const QModelIndex &index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The index shown on a display row, counted as `rowForIndex` counts.
    QModelIndex indexForRow(int64_t row) const;

    RowHighlight highlight_;
    QModelIndex highlighted_;
};

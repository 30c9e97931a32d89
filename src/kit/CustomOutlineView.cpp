/*
 * Gives the tree view the shared list look and one highlighted row, kept by a RowHighlight that is
 * handed two converters, display row to index and index to display row. Both converters walk the
 * visible rows from the root's first child with indexBelow, so their cost grows with the row
 * number. Each paint turns the stored row into an index once. drawRow then compares each row's
 * column-0 index with that index to choose the fill.
 */
#include "kit/CustomOutlineView.h"

#include "kit/CustomHeaderCell.h"
#include "kit/ListLook.h"

#include <QPainter>

CustomOutlineView::CustomOutlineView(QWidget *parent)
    : QTreeView(parent),
      highlight_([this](int64_t row) { return indexForRow(row); },
                 [this](const QModelIndex &index) { return rowForIndex(index); })
{
    ListLook::apply(this);
    setHeader(new CustomHeaderCell(this));
}

void CustomOutlineView::setRowNum(int64_t row)
{
    highlight_.setRow(row);
    viewport()->update();
}

void CustomOutlineView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    highlight_.watch(model);
}

QModelIndex CustomOutlineView::indexForRow(int64_t row) const
{
    if (!model() || row < 0)
        return {};
    // Counting starts at the root's first child, so row 2 is that child stepped twice by
    // indexBelow, and expanded children count. If the walk runs past the last visible row, the
    // result is invalid.
    QModelIndex i = model()->index(0, 0, rootIndex());
    for (int64_t n = 0; n < row && i.isValid(); ++n)
        i = indexBelow(i);
    return i;
}

int64_t CustomOutlineView::rowForIndex(const QModelIndex &index) const
{
    if (!model() || !index.isValid())
        return -1;
    // Compared in column 0, so an index from any column maps to its row.
    const QModelIndex target = index.siblingAtColumn(0);
    int64_t row = 0;
    for (QModelIndex i = model()->index(0, 0, rootIndex()); i.isValid(); i = indexBelow(i), ++row) {
        if (i == target)
            return row;
    }
    return -1;
}

void CustomOutlineView::paintEvent(QPaintEvent *event)
{
    // Find the highlighted row's index once per paint; rows are then matched by index.
    highlighted_ = indexForRow(highlight_.row());
    QTreeView::paintEvent(event);
}

void CustomOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool highlighted = highlighted_.isValid() && index.siblingAtColumn(0) == highlighted_;
    // The fill spans the whole viewport width and is painted before the base drawing, so the cells
    // draw over it.
    painter->fillRect(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()),
                      ListLook::rowFill(highlighted));
    QTreeView::drawRow(painter, option, index);
}

/*
 * Gives the table the shared list look with no row header and no grid, plus one highlighted row.
 * The highlighted row is a model row under the root, mapped to an index with model()->index and
 * back with index.row(). paintEvent fills the background of each visible row before the base table
 * paints the cells over it. setFixedLayout turns the table into a click-only list with fixed row
 * heights and fixed column widths.
 */
#include "kit/CustomTableView.h"

#include "kit/CustomHeaderCell.h"
#include "kit/ListLook.h"

#include <QHeaderView>
#include <QPainter>

CustomTableView::CustomTableView(QWidget *parent)
    : QTableView(parent),
      highlight_([this](int64_t row) { return model() ? model()->index(int(row), 0, rootIndex()) : QModelIndex(); },
                 [](const QModelIndex &index) { return int64_t(index.row()); })
{
    ListLook::apply(this);
    setHorizontalHeader(new CustomHeaderCell(this));
    verticalHeader()->hide();
    setShowGrid(false);
}

void CustomTableView::setFixedLayout(int rowHeight, std::initializer_list<int> columnWidths)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView *header = horizontalHeader();
    header->setSectionsMovable(false);
    header->setStretchLastSection(true);
    int column = 0;
    // Widths go to columns 0, 1, 2 and so on, in order. Columns past the list keep the header's
    // default resize mode.
    for (const int width : columnWidths) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column++, width);
    }
}

void CustomTableView::setRowNum(int32_t row)
{
    highlight_.setRow(row);
    viewport()->update();
}

void CustomTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    highlight_.watch(model);
}

void CustomTableView::paintEvent(QPaintEvent *event)
{
    if (model()) {
        QPainter painter(viewport());
        // rowAt gives -1 where no row lies. The top falls back to row 0, and a bottom below the
        // last row runs to the model's last row. Example: 5 rows of 20 px in a 300 px viewport
        // make rowAt(299) -1, so last is 4.
        const int first = std::max(0, rowAt(0));
        const int last =
            rowAt(viewport()->height() - 1) < 0 ? model()->rowCount(rootIndex()) - 1 : rowAt(viewport()->height() - 1);
        for (int row = first; row <= last; ++row) {
            // Hidden rows have no place on screen, so they get no fill.
            if (isRowHidden(row))
                continue;
            const QRect fill(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
            painter.fillRect(fill, ListLook::rowFill(row == highlight_.row()));
        }
    }
    QTableView::paintEvent(event);
}

/*
 * Configures the table for the browser and kind lists: nothing can be selected, edited or focused,
 * there is no column header, and every row has a fixed height.
 */
#include "internet/BrowserTableView.h"

#include <QHeaderView>

BrowserTableView::BrowserTableView(QWidget *parent) : CustomTableView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

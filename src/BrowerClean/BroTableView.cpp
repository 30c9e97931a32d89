/*
 * Sets up the list view behind the browser and kind lists: nothing can be selected, edited or
 * focused, and there is no horizontal scroll bar or header.
 */
#include "BrowerClean/BroTableView.h"

#include <QHeaderView>

BroTableView::BroTableView(QWidget *parent) : CustomTableView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

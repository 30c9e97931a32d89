/*
 * Keeps the item a cell stands for and turns left-button presses into a mouseDown call on its
 * delegate; presses pass on to the base handler either way.
 */
#include "app/NavigationCellView.h"

#include "app/MouseEvent.h"
#include "app/NavigationItem.h"

#include <QMouseEvent>

NavigationCellView::NavigationCellView(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void NavigationCellView::setItem(const std::shared_ptr<NavigationItem> &item)
{
    item_ = item;
    // A null item leaves the cell with an empty accessible name.
    setAccessibleName(item ? item->cellName : QString());
}

void NavigationCellView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && delegate_ && item_)
        delegate_->mouseDown(item_);
    QWidget::mousePressEvent(event);
}

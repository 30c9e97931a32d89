/*
 * A navigation cell widget that shows a pointing-hand cursor, takes its accessible name from its
 * item and hands left clicks to its delegate.
 */
#include "main/LeftCellView.h"

#include "main/LeftCellItem.h"
#include "main/MouseEvent.h"

#include <QMouseEvent>

LeftCellView::LeftCellView(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void LeftCellView::setItem(const std::shared_ptr<LeftCellItem> &item)
{
    dictItem = item;
    setAccessibleName(item ? item->cellName : QString());
}

void LeftCellView::mousePressEvent(QMouseEvent *event)
{
    // Before an item and a delegate are set, clicks only reach QWidget.
    if (event->button() == Qt::LeftButton && delegate_ && dictItem)
        delegate_->mouseDown(dictItem);
    QWidget::mousePressEvent(event);
}

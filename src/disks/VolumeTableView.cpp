#include "disks/VolumeTableView.h"

#include "shared/CommonUtilities.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

VolumeTableView::VolumeTableView(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(1);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
}

void VolumeTableView::setSelectNum(int32_t row)
{
    rowNum_ = row;
    viewport()->update();
}

void VolumeTableView::reloadData()
{
    const int scroll = verticalScrollBar()->value();
    clearContents();
    const int rows = dataSource_ ? dataSource_->numberOfRowsInTableView() : 0;
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        setRowHeight(row, dataSource_->heightOfRow(row));
        if (QWidget *view = dataSource_->viewForRow(row)) {
            view->installEventFilter(this);
            view->setProperty("tableRow", row);
            setCellWidget(row, 0, view);
        }
    }
    verticalScrollBar()->setValue(scroll);
}

void VolumeTableView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Qt::white);
        for (int row = rowAt(0); row >= 0 && row < rowCount(); ++row) {
            const int top = rowViewportPosition(row);
            if (top > viewport()->height())
                break;
            painter.fillRect(QRect(0, top, drawWidth, rowHeight(row)),
                             row == rowNum_ ? getColor(237, 237, 244, 1) : getColor(248, 248, 250, 1));
        }
    }
    QTableWidget::paintEvent(event);
}

void VolumeTableView::clickRow(int row)
{
    // Selecting rebuilds the row views, the clicked one too: not inside its own event.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            if (dataSource_ && row >= 0 && row < rowCount())
                dataSource_->shouldSelectRow(row);
        },
        Qt::QueuedConnection);
}

bool VolumeTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QVariant row = watched->property("tableRow");
        if (row.isValid())
            clickRow(row.toInt());
    }
    return QTableWidget::eventFilter(watched, event);
}

void VolumeTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickRow(rowAt(event->position().toPoint().y()));
    QTableWidget::mousePressEvent(event);
}

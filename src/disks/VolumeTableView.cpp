/*
 * A single-column table that, in reloadData, takes its row count, row heights and row widgets from
 * dataSource_. It paints its own row backgrounds and empty text beneath the cells. Presses on rows
 * or on row widgets become queued calls to dataSource_->shouldSelectRow or
 * listDelegate_->listRightMouseDown. Qt's own selection is off, and the highlighted row is simply
 * rowNum_, set through setSelectNum.
 */
#include "disks/VolumeTableView.h"

#include "disks/VolumeHeaderCell.h"
#include "shared/LabelStyle.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

VolumeTableView::VolumeTableView(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(1);
    setHorizontalHeader(new VolumeHeaderCell(this));
    setHorizontalHeaderLabels({tr("Volumes")});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The viewport does not fill itself; paintEvent paints the white ground and the row colours.
    viewport()->setAutoFillBackground(false);
}

void VolumeTableView::setSelectNum(int32_t row)
{
    rowNum_ = row;
    viewport()->update();
}

void VolumeTableView::setEmptyText(const QString &text)
{
    emptyText_ = text;
    viewport()->update();
}

void VolumeTableView::reloadData()
{
    // The scroll position is read before the rows are cleared and restored afterwards, so a reload
    // keeps the view where it was.
    const int scroll = verticalScrollBar()->value();
    clearContents();
    const int rows = dataSource_ ? dataSource_->numberOfRowsInTableView() : 0;
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        setRowHeight(row, dataSource_->heightOfRow(row));
        if (QWidget *view = dataSource_->viewForRow(row)) {
            // Tagging each row widget with its row and filtering its events lets presses that land
            // on the widget be mapped back to a row in eventFilter.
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
        // Starts at the first visible row; rowAt gives -1 with no rows, which ends the loop at
        // once. The loop stops once a row's top passes the viewport's bottom.
        for (int row = rowAt(0); row >= 0 && row < rowCount(); ++row) {
            const int top = rowViewportPosition(row);
            if (top > viewport()->height())
                break;
            // Backgrounds span drawWidth, not the viewport width; the row equal to rowNum_ gets
            // the selected colour.
            painter.fillRect(QRect(0, top, drawWidth, rowHeight(row)),
                             row == rowNum_ ? getColor(237, 237, 244, 1) : getColor(248, 248, 250, 1));
        }
        if (rowCount() == 0 && !emptyText_.isEmpty()) {
            QFont small = font();
            small.setPixelSize(13);
            painter.setFont(small);
            painter.setPen(getColor(123, 133, 148, 1));
            // The empty text shows only when there are no rows, centred 24 pixels below the top.
            painter.drawText(viewport()->rect().adjusted(0, 24, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText_);
        }
    }
    // The inner scope ends the viewport painter before the base class paints, since Qt allows only
    // one active painter on a device; the cells then paint over these backgrounds.
    QTableWidget::paintEvent(event);
}

void VolumeTableView::clickRow(int row)
{
    // Selecting rebuilds the row views, the clicked one too: not inside its own event.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            // The row is checked again at delivery, because the rows may have changed since the
            // press.
            if (dataSource_ && row >= 0 && row < rowCount())
                dataSource_->shouldSelectRow(row);
        },
        Qt::QueuedConnection);
}

void VolumeTableView::rightClickRow(int row, const QPoint &globalPos)
{
    // Queued for the same reason as a click: the menu's choice may rebuild the rows.
    QMetaObject::invokeMethod(
        this,
        [this, row, globalPos] {
            if (listDelegate_)
                listDelegate_->listRightMouseDown(row < rowCount() ? row : -1, globalPos);
        },
        Qt::QueuedConnection);
}

bool VolumeTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QVariant row = watched->property("tableRow");
        // Objects without the tableRow tag, and buttons other than left and right, pass through
        // untouched.
        if (row.isValid() && mouse->button() == Qt::LeftButton)
            clickRow(row.toInt());
        else if (row.isValid() && mouse->button() == Qt::RightButton)
            rightClickRow(row.toInt(), mouse->globalPosition().toPoint());
    }
    // The event is always passed on, so row widgets still receive their own presses.
    return QTableWidget::eventFilter(watched, event);
}

void VolumeTableView::mousePressEvent(QMouseEvent *event)
{
    // A press below the last row gives -1: clickRow ignores it, while rightClickRow still hands it
    // on.
    const int row = rowAt(event->position().toPoint().y());
    if (event->button() == Qt::LeftButton)
        clickRow(row);
    else if (event->button() == Qt::RightButton)
        rightClickRow(row, event->globalPosition().toPoint());
    QTableWidget::mousePressEvent(event);
}

/*
 * A delegate that draws the row's decoration image as a 16x16 box at a fixed place in the list's
 * content. A left click inside a 20x20 hit area turns into a clickButtonAction call to its
 * delegate. After one click is taken, a counter shared by every cell ignores further clicks for
 * 200 ms. The standard delegate still paints the rest of the cell and handles the event.
 */
#include "Public/CheckButtonCell.h"

#include "platform/Bundle.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

// Shared by every check-box cell of every list.
int clickCounter = 0;

// The box sits at a fixed place of the list's content, whatever the column; on screen that
// place moves with horizontal scrolling.
qreal contentLeft(const QWidget *view)
{
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return -table->horizontalHeader()->offset();
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return -tree->header()->offset();
    return 0;
}

} // namespace

CheckButtonCell::CheckButtonCell(QObject *parent) : QStyledItemDelegate(parent) {}

QRectF CheckButtonCell::imageRect(const QStyleOptionViewItem &option)
{
    // Centers the box vertically: a row at y 100 with height 50 gives y 117.
    const float y = float(option.rect.y()) + (float(option.rect.height()) - 16) / 2;
    // The box sits 23 from the content's left edge, so with the header scrolled by 30 it is drawn
    // at x -7.
    return QRectF(contentLeft(option.widget) + 23, y, 16, 16);
}

QRectF CheckButtonCell::hitRect(const QStyleOptionViewItem &option)
{
    // The hit area starts 2 left of the box and a fixed 15 below the row top, so a row at y 100
    // takes clicks from y 115 to 135, whatever its height.
    return QRectF(contentLeft(option.widget) + 21, option.rect.y() + 15, 20, 20);
}

void CheckButtonCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant image = index.data(Qt::DecorationRole);
    QPixmap pixmap;
    // A string decoration names an image in the bundle; otherwise a pixmap value is drawn as
    // given.
    if (image.userType() == QMetaType::QString)
        pixmap = platform::Bundle::image(image.toString());
    else if (image.canConvert<QPixmap>())
        pixmap = image.value<QPixmap>();
    if (!pixmap.isNull()) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(imageRect(option), pixmap, QRectF(pixmap.rect()));
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void CheckButtonCell::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The decoration is removed here so that the base paint does not draw it a second time.
    option->icon = QIcon();
    option->features &= ~QStyleOptionViewItem::HasDecoration;
}

bool CheckButtonCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && hitRect(option).contains(mouse->position()) && clickCounter == 0) {
            if (delegate_)
                delegate_->clickButtonAction(this, index);
            ++clickCounter;
            // The hold ends on the application, not the cell: a cell that goes away meanwhile
            // must not leave every check box deaf.
            QTimer::singleShot(200, qApp, &CheckButtonCell::changeVlaue);
        }
    }
    // The base delegate still receives every event, including a click on the box.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void CheckButtonCell::changeVlaue()
{
    clickCounter = 0;
}

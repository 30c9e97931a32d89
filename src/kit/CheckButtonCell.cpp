/*
 * Draws a check-box image at a fixed content position in a table or tree row. A left press within
 * a 20-point square around the image is reported to the delegate. Reports go through a ClickHold,
 * shared by default by every cell, which blocks further reports for holdMs after each one by the
 * injected clock. The image comes from the model's decoration data, and the inherited drawing is
 * kept from showing it a second time.
 */
#include "kit/CheckButtonCell.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTreeView>

namespace {

// The box sits at a fixed place of the list's content, whatever the column; on screen that
// place moves with horizontal scrolling.
qreal contentLeft(const QWidget *view)
{
    // The header offset grows with scrolling, and its negation moves the box left as the content
    // scrolls.
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return -table->horizontalHeader()->offset();
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return -tree->header()->offset();
    return 0;
}

} // namespace

std::shared_ptr<CheckButtonCell::ClickHold> CheckButtonCell::sharedHold()
{
    // One hold for the whole process, created on first use and handed to each new cell.
    static const auto hold = std::make_shared<ClickHold>(); // main thread only
    return hold;
}

CheckButtonCell::CheckButtonCell(std::shared_ptr<platform::Clock> clock, QObject *parent)
    : QStyledItemDelegate(parent), clock_(std::move(clock)), hold_(sharedHold())
{
}

QRectF CheckButtonCell::imageRect(const QStyleOptionViewItem &option)
{
    // Example: a 50-point row at y 100 puts the 16-point image at y 117, 23 points into the
    // content.
    const float y = float(option.rect.y()) + (float(option.rect.height()) - 16) / 2;
    return QRectF(contentLeft(option.widget) + 23, y, 16, 16);
}

QRectF CheckButtonCell::hitRect(const QStyleOptionViewItem &option)
{
    // Around the image, whatever the row's height (y + 15 in the 50-point rows).
    return QRectF(contentLeft(option.widget) + 21, option.rect.y() + (option.rect.height() - 20) / 2, 20, 20);
}

void CheckButtonCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant image = index.data(Qt::DecorationRole);
    QPixmap pixmap;
    // A string is looked up as an image name in the bundle, and anything else convertible is used
    // as a pixmap; any other value draws no image.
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
    option->icon = QIcon();
    option->features &= ~QStyleOptionViewItem::HasDecoration;
}

bool CheckButtonCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const qint64 now = clock_->now();
        // A hold runs out by the clock, so a cell that goes away meanwhile never leaves every
        // check box deaf.
        if (hold_->held && now >= hold_->until)
            changeVlaue();
        // Example: a report at 1000 holds until 1200. A press at 1100 is ignored, while one at
        // 1250 releases the hold and is reported.
        if (mouse->button() == Qt::LeftButton && hitRect(option).contains(mouse->position()) && !hold_->held) {
            if (delegate_)
                delegate_->clickButtonAction(this, index);
            hold_->held = true;
            hold_->until = now + holdMs;
        }
    }
    // The press still reaches the inherited handling, whether it was reported or not.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void CheckButtonCell::changeVlaue()
{
    hold_->held = false;
}

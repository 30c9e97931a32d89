/*
 * Draws a 24-point square image in the middle of each cell of the column it serves, and turns a
 * left click inside that square into the row number. Any press records its index in hovered_.
 * Paint then keeps the hover image on that row even if the view drops its mouse-over state. The
 * release clears the record.
 */
#include "uninstaller/UninstallRowButton.h"

#include "platform/Bundle.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

QRect UninstallRowButton::buttonRect(const QRect &cell)
{
    // Centres the square: a cell 50 wide at x 100 gives 100 + (50 − 24) / 2 = 113. Integer
    // division puts an odd leftover point on the right and bottom.
    return QRect(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side);
}

void UninstallRowButton::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool hover = (option.state & QStyle::State_MouseOver) || hovered_ == index;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(buttonRect(option.rect),
                        platform::Bundle::image(hover ? "cell_uninstall_hover" : "cell_uninstall"));
    painter->restore();
}

bool UninstallRowButton::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        hovered_ = index;
        // Only a press on the square is claimed, so a press elsewhere in the cell still reaches
        // the view.
        return buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The release must be the left button and inside the square. Pressing on the square and
    // releasing beside it emits nothing.
    const bool hit = mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint());
    if (hit)
        emit clicked(index.row());
    // Cleared on every release, hit or not, so the hover image goes away.
    hovered_ = QPersistentModelIndex();
    return hit;
}

/*
 * Builds a fixed-height header whose sections cannot be clicked, in a 12-pixel font, and paints
 * each section itself. Each section is a filled bar with two 1-pixel rules and the model's title
 * at top left; at sort priority 0 a white triangle shows the direction. setSortAscending stores
 * both values and repaints the viewport.
 */
#include "disks/VolumeHeaderCell.h"

#include "shared/LabelStyle.h"

#include <QPainter>
#include <QPolygonF>

VolumeHeaderCell::VolumeHeaderCell(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setFixedHeight(height);
    setSectionsClickable(false);
    setHighlightSections(false);
    // Stretching the last section lets the table's single column fill the whole width.
    setStretchLastSection(true);
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
}

void VolumeHeaderCell::setSortAscending(bool ascending, int priority)
{
    ascending_ = ascending;
    priority_ = priority;
    viewport()->update();
}

void VolumeHeaderCell::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, getColor(61, 73, 110, 1));
    // The rules are drawn without antialiasing so that the 1-pixel lines stay sharp; antialiasing
    // is turned back on only for the triangle.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(getColor(58, 66, 95, 1), 1));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);

    // The title is inset 6 from the left and 5 from the top; when the triangle shows, the title
    // rect also gives up 8 pixels on the right.
    QRect title = rect.adjusted(6, 5, priority_ == 0 ? -8 : 0, 0);
    painter->setFont(font());
    painter->setPen(getColor(194, 200, 230, 1));
    // With no model, the section is painted without a title.
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);

    if (priority_ == 0) {
        // 8 wide, its left corner 12 from the right edge, pointing up or down by 7.
        const qreal left = rect.right() + 1 - 12;
        QPolygonF triangle;
        // Ascending puts the base 10 above the bottom with the apex 7 higher; descending puts the
        // base 10 below the top with the apex 7 lower.
        if (ascending_) {
            const qreal base = rect.bottom() + 1 - 10;
            triangle << QPointF(left, base) << QPointF(left + 8, base) << QPointF(left + 4, base - 7);
        } else {
            const qreal base = rect.top() + 10;
            triangle << QPointF(left, base) << QPointF(left + 8, base) << QPointF(left + 4, base + 7);
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawPolygon(triangle);
    }
    painter->restore();
}

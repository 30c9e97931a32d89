/*
 * Paints a horizontal table header with a white background. Each section gets a faint fill, thin
 * separators, a top-aligned title and a white sort triangle. setSortAscending records a direction
 * and a priority per section. Only priority 0 reserves room in the title and shows the triangle.
 * When the settings name a light font, it is used at 12 points with a grey title colour.
 */
#include "kit/CustomHeaderCell.h"

#include "platform/FontName.h"
#include "shared/FontSettings.h"
#include "shared/LabelStyle.h"

#include <QPainter>
#include <QPainterPath>

CustomHeaderCell::CustomHeaderCell(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    const QString lightFont = FontSettings::lightName();
    hasLightFont_ = !lightFont.isEmpty();
    if (hasLightFont_)
        setFont(platform::fontWithName(lightFont, 12));
    setHighlightSections(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Window);
}

QSize CustomHeaderCell::sizeHint() const
{
    // The height is fixed at 26 whatever the font; only the width comes from the base class.
    return QSize(QHeaderView::sizeHint().width(), 26);
}

void CustomHeaderCell::setSortAscending(int section, bool ascending, int64_t priority)
{
    // Setting a section again replaces its state, and the viewport is repainted at once.
    sortStates_[section] = SortState{ascending, priority};
    viewport()->update();
}

void CustomHeaderCell::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, getColor(240, 241, 246, 0.64f));
    drawSeparatorLeftOf(painter, rect);
    // The next column's separator lies inside this one; draw it here too so that repainting
    // this column alone does not wipe it out.
    const int next = QHeaderView::logicalIndex(visualIndex(logicalIndex) + 1);
    if (next >= 0 && !isSectionHidden(next))
        drawSeparatorLeftOf(painter, QRect(rect.right() + 1, rect.y(), sectionSize(next), rect.height()));

    const SortState state = sortState(logicalIndex);
    // Titles start 6 points down, and with priority 0 the right 8 points are left for the
    // triangle.
    QRect title = rect.translated(0, 6);
    if (state.priority == 0)
        title.setWidth(title.width() - 8);
    const QVariant alignment =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    // Only the horizontal part of the model's or default alignment is kept; the title is always
    // top-aligned.
    const Qt::Alignment horizontal =
        (alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment()) & Qt::AlignHorizontal_Mask;
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->setFont(font());
    painter->setPen(hasLightFont_ ? getColor(102, 102, 102, 1) : palette().color(QPalette::ButtonText));
    painter->drawText(title, int(horizontal | Qt::AlignTop), text);
    drawSortIndicator(painter, rect, logicalIndex);
    painter->restore();
}

void CustomHeaderCell::drawSeparatorLeftOf(QPainter *painter, const QRect &rect) const
{
    // Sections 45 points wide or narrower, or 400 or wider, get no separator.
    if (rect.width() <= 45 || rect.width() >= 400)
        return;
    painter->setPen(QPen(getColor(214, 221, 228, 1), 1));
    // The half point puts the 1-point line on whole pixels. The line sits 2 points left of the
    // section and runs from y 3 to 3 above the bottom.
    painter->drawLine(QPointF(rect.x() - 2 + 0.5, 3), QPointF(rect.x() - 2 + 0.5, rect.height() - 3));
}

void CustomHeaderCell::drawSortIndicator(QPainter *painter, const QRect &rect, int section) const
{
    const SortState state = sortState(section);
    // Only a column with priority 0 shows its indicator; the others draw it clear.
    if (state.priority != 0)
        return;
    // The triangle is 8 wide and 7 tall, 12 points from the right edge. It points up near the
    // bottom when ascending and down near the top otherwise.
    const qreal left = rect.x() + rect.width() - 12;
    QPainterPath triangle;
    if (state.ascending) {
        const qreal base = rect.y() + rect.height() - 10;
        triangle.moveTo(left, base);
        triangle.lineTo(left + 8, base);
        triangle.lineTo(left + 4, base - 7);
    } else {
        const qreal base = rect.y() + 10;
        triangle.moveTo(left, base);
        triangle.lineTo(left + 8, base);
        triangle.lineTo(left + 4, base + 7);
    }
    triangle.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(triangle, Qt::white);
}

/*
 * Paints a name cell through the view's style. A row with a valid parent first has its text
 * shortened by CopyNameElision among its sibling rows' texts, to fit the style's text rectangle
 * less a margin on each side.
 */
#include "duplicates/CopyNameCell.h"

#include "duplicates/CopyNameElision.h"

#include <QApplication>
#include <QStyle>

void CopyNameCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Rows with no parent are drawn with their text unchanged.
    if (const QModelIndex group = index.parent(); group.isValid()) {
        QStringList copies;
        for (int row = 0; row < index.model()->rowCount(group); ++row)
            copies.append(index.siblingAtRow(row).data(Qt::DisplayRole).toString());
        // The style sets the text in from both edges of its rectangle by this much.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // For example, a 200-pixel rectangle with a metric of 2 leaves 200 - 2*3 = 194 pixels.
        const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).width() - 2 * margin;
        opt.text = CopyNameElision::shown(opt.text, copies, opt.fontMetrics, width);
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

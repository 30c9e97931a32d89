/*
 * Item delegate that draws a row's image and text itself. initStyleOption strips the decoration,
 * so the inherited code sizes and draws text only. paint then either draws an icon that keeps its
 * shape or draws a pixmap from imageOf, filling the strip behind it first. It then draws one or
 * two lines through drawLine, which places each line with lineRect. sizeHint and
 * updateEditorGeometry leave room for the image width plus 3 pixels.
 */
#include "kit/ImageAndTextCell.h"

#include "platform/Bundle.h"

#include <QIcon>
#include <QPainter>

#include <cmath>

ImageAndTextCell::ImageAndTextCell(QObject *parent) : ImageAndTextCell(Look{}, parent) {}

ImageAndTextCell::ImageAndTextCell(const Look &look, QObject *parent) : QStyledItemDelegate(parent), look_(look) {}

// The row's image as a pixmap: a pixmap, an icon at the icon size, or an image name of the bundle.
QPixmap ImageAndTextCell::imageOf(const QModelIndex &index, qreal pixelRatio) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
    case QMetaType::QPixmap:
        return decoration.value<QPixmap>();
    case QMetaType::QIcon:
        return decoration.value<QIcon>().pixmap(look_.iconSize, pixelRatio);
    case QMetaType::QString:
        return platform::Bundle::image(decoration.toString());
    default:
        return {};
    }
}

QRect ImageAndTextCell::iconRect(const QRect &cell) const
{
    // Example: a 40 px cell with a 32 px icon drops it by 4. A 39 px cell drops it by ceil(3.5) =
    // 4, so the odd pixel of space goes above the icon.
    const int drop = int(std::ceil((cell.height() - look_.iconSize.height()) / 2.0));
    return QRect(cell.topLeft() + QPoint(0, drop) + look_.iconOffset, look_.iconSize);
}

QRectF ImageAndTextCell::lineRect(const QRect &cell, bool withIcon, const Line &line, qreal shift,
                                  qreal fontHeight) const
{
    const qreal height = line.height > 0 ? line.height : fontHeight;
    const int left = cell.x() + (withIcon ? look_.stripWidth : 0) + look_.textInset;
    // Example: a cell at x 10, 300 wide, with an icon, stripWidth 35, textInset 5 and textEnd 10
    // gives left 50 and width 10 + 300 - 10 - 50 = 250.
    const int width = line.width > 0 ? line.width : cell.x() + cell.width() - look_.textEnd - left;
    // Example: cell y 0, height 40, a 16 px line and shift -0.5 put the box top at 11.5.
    return QRectF(left, cell.y() + shift + (cell.height() - height) / 2, width, height);
}

void ImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Only rows with a valid parent (tree children) are set in; top-level rows are not.
    if (index.parent().isValid())
        opt.rect.setLeft(opt.rect.left() + look_.childIndent);
    const QVariant decoration = index.data(Qt::DecorationRole);
    // With iconKeepsShape, an icon is painted as an icon so it keeps its proportions. Otherwise
    // imageOf gives a pixmap that drawPixmap stretches to iconRect.
    const QIcon icon =
        look_.iconKeepsShape && decoration.typeId() == QMetaType::QIcon ? decoration.value<QIcon>() : QIcon();
    const QPixmap image = icon.isNull() ? imageOf(index, painter->device()->devicePixelRatioF()) : QPixmap();
    const bool withIcon = !icon.isNull() || !image.isNull();
    painter->save();
    if (withIcon) {
        // The strip is filled only when the row has its own background brush.
        if (opt.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(QRect(opt.rect.x(), opt.rect.y(), look_.stripWidth, opt.rect.height()),
                              opt.backgroundBrush);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (!icon.isNull())
            icon.paint(painter, iconRect(opt.rect));
        else
            painter->drawPixmap(iconRect(opt.rect), image);
    }
    // A second line appears only when the look has a detail line and the row's UserRole text is
    // non-empty. In that case the main line moves by textShiftOverDetail.
    const QString detail = look_.detail ? index.data(Qt::UserRole).toString() : QString();
    drawLine(painter, opt, opt.text, withIcon, look_.text,
             detail.isEmpty() ? look_.text.shift : look_.textShiftOverDetail);
    if (!detail.isEmpty())
        drawLine(painter, opt, detail, withIcon, *look_.detail, look_.detail->shift);
    painter->restore();
}

void ImageAndTextCell::drawLine(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
                                bool withIcon, const Line &line, qreal shift) const
{
    QFont font = option.font;
    if (line.pixelSize > 0)
        font.setPixelSize(line.pixelSize);
    // With a pixel size set, metrics come from the resized font, so the box height and the elision
    // match the text that is drawn.
    const QFontMetrics metrics = line.pixelSize > 0 ? QFontMetrics(font) : option.fontMetrics;
    const QRectF box = lineRect(option.rect, withIcon, line, shift, metrics.height());
    painter->setFont(font);
    painter->setPen(line.colour.isValid() ? line.colour : option.palette.color(QPalette::Text));
    painter->drawText(box, look_.alignment | Qt::AlignVCenter, metrics.elidedText(text, look_.elide, int(box.width())));
}

void ImageAndTextCell::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The image is the cell's own drawing; the inherited sizes and drawing leave it out.
    QStyledItemDelegate::initStyleOption(option, index);
    // Clearing both the flag and the icon keeps the base delegate from reserving space for the
    // image or drawing it a second time.
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Ratio 1 is enough because only the logical width counts. Example: a 32 px wide image adds 35
    // px; no image adds 3 px.
    const QPixmap image = imageOf(index, 1);
    size.rwidth() += (image.isNull() ? 0 : int(image.deviceIndependentSize().width())) + 3;
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QStyleOptionViewItem narrowed(option);
    const QPixmap image = imageOf(index, 1);
    // The editor starts to the right of the image, using the same offset that sizeHint adds.
    narrowed.rect.setLeft(option.rect.left() + (image.isNull() ? 0 : int(image.deviceIndependentSize().width())) + 3);
    QStyledItemDelegate::updateEditorGeometry(editor, narrowed, index);
}

#include "kit/ImageAndTextCell.h"

#include "platform/Bundle.h"

#include <QIcon>
#include <QPainter>

#include <cmath>

ImageAndTextCell::ImageAndTextCell(QObject *parent)
    : ImageAndTextCell(Metrics{35, QSize(32, 32), true, 0, 32, 0, 0, -0.5}, parent)
{
}

ImageAndTextCell::ImageAndTextCell(const Metrics &metrics, QObject *parent)
    : QStyledItemDelegate(parent), metrics_(metrics)
{
}

// The row's image: a pixmap, an icon, or an image name of the bundle.
QPixmap ImageAndTextCell::imageOf(const QModelIndex &index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
    case QMetaType::QPixmap:
        return decoration.value<QPixmap>();
    case QMetaType::QIcon:
        return decoration.value<QIcon>().pixmap(metrics_.iconSize);
    case QMetaType::QString:
        return platform::Bundle::image(decoration.toString());
    default:
        return {};
    }
}

QRect ImageAndTextCell::imageFrameForCellFrame(const QRect &cellFrame, const QModelIndex &index) const
{
    const QPixmap image = imageOf(index);
    if (image.isNull())
        return {};
    const QSize size = metrics_.frameUsesImageSize ? image.deviceIndependentSize().toSize() : metrics_.iconSize;
    const int drop = int(std::ceil((cellFrame.height() - size.height()) / 2.0));
    return QRect(cellFrame.topLeft() + QPoint(0, drop), size);
}

QRectF ImageAndTextCell::titleRectForBounds(const QRectF &bounds, const QStyleOptionViewItem &option) const
{
    const qreal textHeight = option.fontMetrics.height();
    return QRectF(bounds.x() + metrics_.titleInset,
                  bounds.y() + metrics_.titleShift + (bounds.height() - textHeight) / 2,
                  bounds.width() - metrics_.titleInset, textHeight);
}

void ImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QRect frame = opt.rect;
    const QPixmap image = imageOf(index);
    painter->save();
    if (!image.isNull()) {
        const QRect strip(frame.x(), frame.y(), metrics_.stripWidth, frame.height());
        if (opt.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(strip, opt.backgroundBrush);
        const int y =
            strip.y() - metrics_.iconDrop + int(std::ceil((frame.height() + metrics_.iconSize.height()) / 2.0));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(QRect(QPoint(strip.x() + metrics_.iconOffset, y), metrics_.iconSize), image);
        frame.setLeft(frame.left() + metrics_.stripWidth);
    }
    QRectF title = titleRectForBounds(frame, opt);
    title.setWidth(title.width() - metrics_.titleCut);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideMiddle, int(title.width())));
    painter->restore();
}

void ImageAndTextCell::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The image is the cell's own drawing; the inherited sizes and drawing leave it out.
    QStyledItemDelegate::initStyleOption(option, index);
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QPixmap image = imageOf(index);
    size.rwidth() += (image.isNull() ? 0 : int(image.deviceIndependentSize().width())) + 3;
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QStyleOptionViewItem narrowed(option);
    const QPixmap image = imageOf(index);
    narrowed.rect.setLeft(option.rect.left() + (image.isNull() ? 0 : int(image.deviceIndependentSize().width())) + 3);
    QStyledItemDelegate::updateEditorGeometry(editor, narrowed, index);
}

#pragma once

#include <QStyledItemDelegate>

// A list cell with an icon before its text: the row's image (Qt::DecorationRole) in a strip at
// the cell's left edge, vertically centred, and the text after it. Cells holding a path are
// shown, never edited.
class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ImageAndTextCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Where the icon goes in a cell of that frame; an empty rectangle without an icon.
    QRect imageFrameForCellFrame(const QRect &cellFrame, const QModelIndex &index) const;
    // Where the text goes in `bounds` (the cell without its icon strip).
    QRectF titleRectForBounds(const QRectF &bounds, const QStyleOptionViewItem &option) const;

protected:
    struct Metrics {
        int stripWidth;
        QSize iconSize;          // as drawn
        bool frameUsesImageSize; // imageFrameForCellFrame: the image's own size, else iconSize
        int iconOffset;
        int iconDrop;
        qreal titleInset;
        qreal titleCut;
        qreal titleShift; // vertical nudge of the centred text
    };
    ImageAndTextCell(const Metrics &metrics, QObject *parent);
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPixmap imageOf(const QModelIndex &index) const;

    Metrics metrics_;
};

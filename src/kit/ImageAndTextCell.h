#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <optional>

// A list cell with an icon before its text: the row's image (Qt::DecorationRole: a pixmap, an
// icon or an image name of the bundle) in a strip at the cell's left edge, vertically centred,
// and its text after the strip; with a `detail` look, a second line (Qt::UserRole) below the
// text. Cells holding a path are shown, never edited.
class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // One line of text in a box vertically centred in the cell and then moved by `shift`. The
    // box clips the text when the text's own height does not fit in it.
    struct Line {
        int pixelSize = 0; // 0: the view's font
        QColor colour;     // invalid: the row's own text colour
        int width = 0;     // 0: to the cell's right edge (less the look's textEnd), else exactly this wide
        int height = 0;    // 0: the font's height
        qreal shift = 0;
    };
    struct Look {
        QSize iconSize{32, 32};
        QPoint iconOffset; // from the left edge, and from the vertically centred place
        // An icon keeps its proportions and is never enlarged; else it fills iconSize.
        bool iconKeepsShape = false;
        int stripWidth = 35; // the row's background fills it
        int textInset = 0;   // from the strip, or from the left edge without an icon
        int textEnd = 0;     // a line that runs to the right edge stops this far before it
        Qt::TextElideMode elide = Qt::ElideMiddle;
        Qt::Alignment alignment = Qt::AlignLeft;
        Line text{0, {}, 0, 0, -0.5};
        // With a second line the text moves by `textShiftOverDetail` instead of its own shift.
        std::optional<Line> detail;
        qreal textShiftOverDetail = 0;
        int childIndent = 0; // a tree's child rows are set in by this much
    };

    explicit ImageAndTextCell(QObject *parent = nullptr);
    ImageAndTextCell(const Look &look, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Where the icon goes in a cell of that frame.
    QRect iconRect(const QRect &cell) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPixmap imageOf(const QModelIndex &index, qreal pixelRatio) const;
    // Where a line goes in a cell of that frame, after an icon or without one.
    QRectF lineRect(const QRect &cell, bool withIcon, const Line &line, qreal shift, qreal fontHeight) const;
    void drawLine(QPainter *painter, const QStyleOptionViewItem &option, const QString &text, bool withIcon,
                  const Line &line, qreal shift) const;

    Look look_;
};

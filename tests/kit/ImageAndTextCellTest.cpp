/*
 * Checks how ImageAndTextCell sizes and paints a row: an icon in a strip at the left, the text
 * after it, and an optional detail line below. The fixture builds a two-row model and a 200 x 50
 * cell option. Row 0 holds only text, and row 1 also holds a 32 x 32 red pixmap. paint renders one
 * index into a white image, and redArea and darkArea give the bounding boxes of the icon pixels
 * and the text pixels. Each Look field is then judged by where those two boxes land.
 */
#include "kit/ImageAndTextCell.h"

#include <QIcon>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Pure red, so the icon is never mistaken for anti-aliased text, which comes out grey, or for the
// white background.
const QColor Red(255, 0, 0);

QPixmap redSquare(int side)
{
    QPixmap red(side, side);
    red.fill(Red);
    return red;
}

// A smaller icon set in from the edge, sized by the look rather than by the image.
const ImageAndTextCell::Look smallIcon{.iconSize = {22, 22}, .iconOffset = {9, 0}, .stripWidth = 25, .textInset = 14};

class ImageCells : public ::testing::Test {
protected:
    // Row 1 gets the same text as row 0, so the two rows differ only by the image.
    ImageCells() : model(2, 1)
    {
        model.setData(model.index(0, 0), "a name");
        model.setData(model.index(1, 0), "a name");
        model.setData(model.index(1, 0), redSquare(32), Qt::DecorationRole);
        table.setModel(&model);
        // initFrom takes the palette, state and direction from the view. The font and rect are set
        // separately, and widget lets the cell reach the view's style.
        option.initFrom(&table);
        option.font = table.font();
        option.rect = QRect(0, 0, 200, 50);
        option.widget = &table;
    }

    // Paints `index` into a white image the size of the cell.
    QImage paint(QStyledItemDelegate &cell, const QModelIndex &index)
    {
        // RGB32 has no alpha, so every pixel the cell does not paint stays plain white.
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cell.paint(&painter, option, index);
        return image;
    }

    // The union of every exactly red pixel. It is an empty QRect when the cell drew no icon.
    static QRect redArea(const QImage &image)
    {
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == Red)
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    // The columns or rows holding dark (text) pixels.
    static QRect darkArea(const QImage &image)
    {
        // Pure red has an HSL lightness of (255 + 0) / 2 = 127, under 160, so red is excluded
        // explicitly, or the icon would count as text.
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Red && image.pixelColor(x, y).lightness() < 160)
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    QStandardItemModel model;
    QTreeView table;
    QStyleOptionViewItem option;
};

} // namespace

// The cell adds 3 points to the plain delegate's width, plus the image width when there is one: 32
// + 3 for row 1. The 32-point icon is centred in the 50-point row at y = (50 − 32) / 2 = 9. The
// small look gives y = (50 − 22) / 2 = 14 and x = 9 from its offset.
TEST_F(ImageCells, WidthAndIconPlace)
{
    QStyledItemDelegate plainCell;
    ImageAndTextCell cell;
    ImageAndTextCell smallCell(smallIcon, nullptr);
    const int plain = plainCell.sizeHint(option, model.index(0, 0)).width();
    EXPECT_EQ(cell.sizeHint(option, model.index(0, 0)).width(), plain + 3) << "without an image";
    EXPECT_EQ(cell.sizeHint(option, model.index(1, 0)).width(), plain + 32 + 3);

    EXPECT_EQ(cell.iconRect(option.rect), QRect(0, 9, 32, 32));
    EXPECT_EQ(smallCell.iconRect(option.rect), QRect(9, 14, 22, 22));
}

TEST_F(ImageCells, DrawTheIconInItsStripAndTheTextAfterIt)
{
    ImageAndTextCell cell;
    // The icon covers x 0..31 and y 9..40. (16, 25) is inside it, (16, 8) is just above it, and
    // (33, 25) is past its right edge.
    const QImage big = paint(cell, model.index(1, 0));
    EXPECT_EQ(big.pixelColor(16, 25), Red);
    EXPECT_EQ(big.pixelColor(16, 8), QColor(Qt::white)) << "centred: 9 points above";
    EXPECT_NE(big.pixelColor(33, 25), Red);

    ImageAndTextCell smallCell(smallIcon, nullptr);
    const QImage small = paint(smallCell, model.index(1, 0));
    // The small icon covers x 9..30, so x 4 lies before it and x 32 lies after it.
    EXPECT_EQ(small.pixelColor(9 + 11, 25), Red) << "22 x 22, nine points in";
    EXPECT_NE(small.pixelColor(4, 25), Red);
    EXPECT_NE(small.pixelColor(32, 25), Red);

    // A row with no image leaves the icon area white and still draws its text.
    const QImage textOnly = paint(cell, model.index(0, 0));
    EXPECT_GT(darkArea(textOnly).width(), 10) << "the text is drawn";
    EXPECT_EQ(textOnly.pixelColor(16, 8), QColor(Qt::white));
}

// Where the icon and the text land for each thing a look can change.
TEST_F(ImageCells, LooksPlaceTheIconAndTheText)
{
    // Row 1 gets a child with a 32-point pixmap, and row 0 gets a 16-point QIcon instead of a
    // pixmap.
    QStandardItem *parent = model.item(1);
    parent->appendRow(new QStandardItem("a child"));
    parent->child(0)->setData(redSquare(32), Qt::DecorationRole);
    model.setData(model.index(0, 0), QIcon(redSquare(16)), Qt::DecorationRole);
    const QModelIndex smallIconRow = model.index(0, 0), pixmapRow = model.index(1, 0);
    const QModelIndex child = model.index(0, 0, pixmapRow);
    struct Case {
        const char *what;
        ImageAndTextCell::Look look;
        QModelIndex index;
        QRect icon;
        int textLeft; // at least
    };
    // Worked expectations. A kept-shape 16 x 16 icon centred in the 32 box lands at x (32 − 16) /
    // 2 = 8 and y 9 + 8 = 17. The offset {5, −1} gives x 5 and y 8. The text starts at 32 + 3 = 35
    // by default, at the 48-point strip, at 20 + 32 + 3 = 55 under the child indent, and at 25 +
    // 20 = 45 for strip plus inset.
    const Case cases[] = {
        {"a small icon is stretched to the icon size", {}, smallIconRow, QRect(0, 9, 32, 32), 35},
        {"or kept at its size, centred", {.iconKeepsShape = true}, smallIconRow, QRect(8, 17, 16, 16), 35},
        {"moved by the offset", {.iconOffset = {5, -1}, .stripWidth = 48}, pixmapRow, QRect(5, 8, 32, 32), 48},
        {"a child row is set in", {.childIndent = 20}, child, QRect(20, 9, 32, 32), 55},
        {"the text after the strip and the inset",
         {.stripWidth = 25, .textInset = 20},
         pixmapRow,
         QRect(0, 9, 32, 32),
         45},
    };
    for (const Case &c : cases) {
        ImageAndTextCell cell(c.look, nullptr);
        const QImage image = paint(cell, c.index);
        EXPECT_EQ(redArea(image), c.icon) << c.what;
        // The text's first dark column may sit up to 3 points past the expected start, which
        // leaves room for the glyph's side bearing.
        EXPECT_GE(darkArea(image).left(), c.textLeft) << c.what;
        EXPECT_LT(darkArea(image).left(), c.textLeft + 4) << c.what;
    }
}

TEST_F(ImageCells, ALongTextStopsBeforeTheEndInset)
{
    // Sixty W's are far wider than the 200-point cell. The right edge past 150 shows the text runs
    // on to near the limit, and under 170 shows it stops 30 points from the end.
    model.setData(model.index(0, 0), QString(60, 'W'));
    ImageAndTextCell cell({.textEnd = 30}, nullptr);
    const QRect text = darkArea(paint(cell, model.index(0, 0)));
    EXPECT_GT(text.right(), 150);
    EXPECT_LT(text.right(), 200 - 30);
}

TEST_F(ImageCells, DetailLineGoesBelowAndMovesTheTextUp)
{
    // The detail text is read from Qt::UserRole, so the first paint, before that role is set,
    // gives the text's place with no detail.
    const ImageAndTextCell::Look look{.detail = ImageAndTextCell::Line{12, QColor(Qt::black), 0, 0, 11},
                                      .textShiftOverDetail = -9};
    ImageAndTextCell cell(look, nullptr);
    const QRect alone = darkArea(paint(cell, model.index(0, 0)));
    model.setData(model.index(0, 0), "a detail", Qt::UserRole);
    const QImage both = paint(cell, model.index(0, 0));
    // The cell is split at y 25 into top and bottom halves, so the main text and the detail line
    // are measured apart.
    const QRect upper = darkArea(both.copy(0, 0, 200, 25)), lower = darkArea(both.copy(0, 25, 200, 25));
    EXPECT_LT(upper.center().y(), alone.center().y() - 5) << "the text moves up";
    EXPECT_FALSE(lower.isEmpty()) << "the detail is drawn below";
}

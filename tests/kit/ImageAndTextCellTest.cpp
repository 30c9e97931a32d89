#include "kit/ImageAndTextCell.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

const QColor Red(255, 0, 0);

// A smaller icon set in from the edge, sized by the metrics rather than by the image.
struct SmallIconCell : ImageAndTextCell {
    SmallIconCell() : ImageAndTextCell(Metrics{25, QSize(22, 22), false, 9, 23, 14, 20, 0}, nullptr) {}
};

class ImageCells : public ::testing::Test {
protected:
    ImageCells() : model(2, 1)
    {
        model.setData(model.index(0, 0), "a name");
        model.setData(model.index(1, 0), "a name");
        QPixmap red(32, 32);
        red.fill(Red);
        model.setData(model.index(1, 0), red, Qt::DecorationRole);
        table.setModel(&model);
        option.initFrom(&table);
        option.rect = QRect(0, 0, 200, 50);
        option.widget = &table;
    }

    // Paints row `row` into a white image the size of the cell.
    QImage paint(QStyledItemDelegate &cell, int row)
    {
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cell.paint(&painter, option, model.index(row, 0));
        return image;
    }

    QStandardItemModel model;
    QTableView table;
    QStyleOptionViewItem option;
};

} // namespace

TEST_F(ImageCells, WidthAndIconPlace)
{
    QStyledItemDelegate plainCell;
    ImageAndTextCell cell;
    SmallIconCell smallCell;
    const int plain = plainCell.sizeHint(option, model.index(0, 0)).width();
    EXPECT_EQ(cell.sizeHint(option, model.index(0, 0)).width(), plain + 3) << "without an image";
    EXPECT_EQ(cell.sizeHint(option, model.index(1, 0)).width(), plain + 32 + 3);

    EXPECT_TRUE(cell.imageFrameForCellFrame(option.rect, model.index(0, 0)).isEmpty());
    EXPECT_EQ(cell.imageFrameForCellFrame(option.rect, model.index(1, 0)), QRect(0, 9, 32, 32));
    EXPECT_EQ(smallCell.imageFrameForCellFrame(option.rect, model.index(1, 0)), QRect(0, 14, 22, 22));
}

TEST_F(ImageCells, DrawTheIconInItsStripAndTheTextAfterIt)
{
    ImageAndTextCell cell;
    const QImage big = paint(cell, 1);
    EXPECT_EQ(big.pixelColor(16, 25), Red);
    EXPECT_EQ(big.pixelColor(16, 8), QColor(Qt::white)) << "centred: 9 points above";
    EXPECT_NE(big.pixelColor(33, 25), Red);

    SmallIconCell smallCell;
    const QImage small = paint(smallCell, 1);
    EXPECT_EQ(small.pixelColor(9 + 11, 25), Red) << "22 x 22, nine points in";
    EXPECT_NE(small.pixelColor(4, 25), Red);
    EXPECT_NE(small.pixelColor(32, 25), Red);

    const QImage textOnly = paint(cell, 0);
    int darkColumns = 0;
    for (int x = 0; x < textOnly.width(); ++x)
        for (int y = 0; y < textOnly.height(); ++y)
            if (textOnly.pixelColor(x, y).lightness() < 160) {
                ++darkColumns;
                break;
            }
    EXPECT_GT(darkColumns, 10) << "the text is drawn";
    EXPECT_EQ(textOnly.pixelColor(16, 8), QColor(Qt::white));
}

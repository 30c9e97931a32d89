/*
 * Checks the kit's list views and cells by grabbing viewports and reading pixels. The row the
 * owner chooses with setRowNum fills with the Highlight colour, while a selection changes nothing.
 * Outline rows count expanded children, and right clicks go to a delegate only when one is set.
 * The header draws separators and takes its font from the settings list. CheckButtonCell draws and
 * reports box clicks timed by a ManualClock, and the highlight follows its item through sorts.
 */
#include "kit/CheckButtonCell.h"
#include "kit/CustomHeaderCell.h"
#include "kit/CustomTableView.h"
#include "kit/ListTableView.h"
#include "kit/NewOutlineView.h"
#include "kit/PanelBackdrop.h"
#include "support/BundleFixture.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"

#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Box is the solid red of the test checkbox image, so a Box pixel means the image was drawn.
const QColor Highlight(246, 248, 252);
const QColor White(255, 255, 255);
const QColor Box(255, 0, 0);

// Column 1 gets empty items, so the rows exist but hold no text that could change the sampled
// pixels.
QStandardItemModel *rows(int count, QObject *parent)
{
    auto *model = new QStandardItemModel(count, 2, parent);
    for (int row = 0; row < count; ++row)
        model->setItem(row, 1, new QStandardItem(QString()));
    return model;
}

// The viewport is grabbed rather than the view, so coordinates start below the header.
QColor pixel(QAbstractItemView *view, int x, int y)
{
    return view->viewport()->grab().toImage().pixelColor(x, y);
}

// Records the row of each click the cell reports.
struct Clicks : CheckButtonCellDelegate {
    void clickButtonAction(CheckButtonCell *, const QModelIndex &index) override { rows.push_back(index.row()); }
    std::vector<int> rows;
};

// Records the viewport position of each right mouse press the outline passes on.
struct RightClicks : NewOutlineViewDelegate {
    void listRightMouseDown(QMouseEvent *event) override { points.push_back(event->position().toPoint()); }
    std::vector<QPoint> points;
};

} // namespace

// Rows are 30 high, so y 15, 45 and 75 are the middles of rows 0, 1 and 2. Row 0 is highlighted
// until setRowNum(2) moves it, and the selected row 1 stays white.
TEST(ListViews, TableFillsOnlyTheOwnersRowAndNeverTheSelection)
{
    ListTableView table;
    table.setModel(rows(4, &table));
    table.resize(300, 200);
    table.verticalHeader()->setDefaultSectionSize(30);
    table.show();
    EXPECT_EQ(pixel(&table, 200, 15), Highlight); // row 0 before the owner says otherwise
    EXPECT_EQ(pixel(&table, 200, 45), White);

    table.setRowNum(2);
    table.selectRow(1);
    EXPECT_EQ(pixel(&table, 200, 15), White);
    EXPECT_EQ(pixel(&table, 200, 45), White);
    EXPECT_EQ(pixel(&table, 200, 75), Highlight);
}

TEST(ListViews, OutlineCountsExpandedChildrenAsRows)
{
    NewOutlineView outline;
    auto *model = new QStandardItemModel(&outline);
    auto *group = new QStandardItem("group");
    group->appendRow(new QStandardItem("copy 1"));
    group->appendRow(new QStandardItem("copy 2"));
    model->appendRow(group);
    model->appendRow(new QStandardItem("other"));
    outline.setModel(model);
    outline.resize(300, 200);
    outline.expandAll();
    outline.show();

    // Expanded rows count in order: group 0, copy 1 is 1, copy 2 is 2, other is 3. Making "other"
    // current does not highlight it.
    const QModelIndex second = model->index(1, 0, model->index(0, 0));
    ASSERT_EQ(outline.rowForIndex(second), 2);
    EXPECT_EQ(outline.rowForIndex(model->index(1, 0)), 3);
    outline.setRowNum(2);
    outline.setCurrentIndex(model->index(1, 0));
    const QRect rect = outline.visualRect(second);
    EXPECT_EQ(pixel(&outline, 250, rect.center().y()), Highlight);
    EXPECT_EQ(pixel(&outline, 250, outline.visualRect(model->index(1, 0)).center().y()), White);
}

TEST(ListViews, RightClickGoesToTheOwnerOnlyWhenThereIsOne)
{
    NewOutlineView outline;
    outline.setModel(rows(2, &outline));
    outline.resize(300, 200);
    outline.show();
    // Before a delegate is set the click goes nowhere. Afterwards only the right click is
    // recorded, in viewport coordinates.
    QTest::mouseClick(outline.viewport(), Qt::RightButton, {}, QPoint(20, 10)); // nobody listens: nothing

    RightClicks owner;
    outline.setADelegate(&owner);
    QTest::mouseClick(outline.viewport(), Qt::RightButton, {}, QPoint(20, 10));
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(owner.points.size(), 1u);
    EXPECT_EQ(owner.points[0], QPoint(20, 10));
}

// The widths put column edges at x 100, 145 and 545. The line appears only at 543, beside the last
// 100-point column, and not beside the 45- or 400-point ones. It is also absent at y 1, near the
// top of the 26-point header.
TEST(ListViews, HeaderSeparatorOnlyBesideColumnsOfOrdinaryWidth)
{
    CustomTableView table;
    auto *model = new QStandardItemModel(1, 4, &table);
    table.setModel(model);
    const int widths[] = {100, 45, 400, 100};
    for (int column = 0; column < 4; ++column)
        table.setColumnWidth(column, widths[column]);
    table.resize(700, 200);
    table.show();
    QHeaderView *header = table.horizontalHeader();
    EXPECT_EQ(header->height(), 26);
    const QImage image = header->grab().toImage();
    const QColor line(214, 221, 228);
    EXPECT_NE(image.pixelColor(98, 13), line);  // left of the 45-point column
    EXPECT_NE(image.pixelColor(143, 13), line); // left of the 400-point column
    EXPECT_EQ(image.pixelColor(543, 13), line); // left of the last, 100-point column
    EXPECT_NE(image.pixelColor(543, 1), line);  // the line stops 3 points short of the edges
}

// Without the setting, the header's font is not 12 pixels. With FontLight set, the family drops
// the "-Light" suffix and the size becomes 12. Column 3 starts ascending with priority 1.
TEST(ListViews, HeaderTakesTheLightFaceOfTheSettingsList)
{
    ServicesScope services;
    BundleFixture bundle;
    {
        CustomHeaderCell header;
        EXPECT_NE(header.font().pixelSize(), 12);
    }
    bundle.settings({{"FontLight", "DejaVu Sans-Light"}});
    CustomHeaderCell header;
    EXPECT_EQ(header.font().family(), "DejaVu Sans");
    EXPECT_EQ(header.font().pixelSize(), 12);
    EXPECT_TRUE(header.isAscending(3));
    EXPECT_EQ(header.priority(3), 1);
}

// Rows 0 and 1 show the 16 x 16 red box and row 2 has none. The cell gets a fresh ClickHold and
// reports to owner, and its hold time runs on the test's clock.
class CheckCellTest : public ::testing::Test {
protected:
    CheckCellTest()
    {
        bundle.add("checkbox-checked", Box, 16, 16);
        model = new QStandardItemModel(3, 2, &table);
        model->setData(model->index(0, 0), "checkbox-checked", Qt::DecorationRole);
        model->setData(model->index(1, 0), "checkbox-checked", Qt::DecorationRole);
        cell = new CheckButtonCell(clock, &table);
        cell->setHold(std::make_shared<CheckButtonCell::ClickHold>());
        cell->setDelegate(&owner);
        table.setItemDelegateForColumn(0, cell);
        table.setModel(model);
        table.verticalHeader()->setDefaultSectionSize(50);
        table.setColumnWidth(0, 60);
        table.resize(300, 200);
        table.show();
    }

    void clickAt(int x, int y) { QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(x, y)); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    BundleFixture bundle;
    CustomTableView table;
    QStandardItemModel *model;
    CheckButtonCell *cell;
    Clicks owner;
};

TEST_F(CheckCellTest, DrawsTheRowsImageAtTheBoxPlace)
{
    // Row height 50: the box is 16 x 16 at x 23, y 17.
    EXPECT_EQ(pixel(&table, 31, 25), Box);
    // y 25 is in the box, which starts at (50 − 16) / 2 = 17. x 20 is left of it, and y 125 is the
    // middle of row 2.
    EXPECT_NE(pixel(&table, 20, 25), Box);
    EXPECT_NE(pixel(&table, 31, 125), Box); // row 2 has no image
}

// The hit square spans x 21..40 and y 15..34. A click within holdMs of an accepted one is dropped
// even in another row. One millisecond later, at exactly holdMs, a click is accepted again.
TEST_F(CheckCellTest, ReportsClicksInsideTheHitSquareOncePerHold)
{
    clickAt(10, 25); // in the row, left of the 20 x 20 square at (21, 15)
    clickAt(31, 8);  // above it
    EXPECT_TRUE(owner.rows.empty());

    clickAt(31, 25);
    clock->advance(CheckButtonCell::holdMs - 1);
    clickAt(31, 75); // another row, within 0.2 s
    EXPECT_EQ(owner.rows, std::vector<int>{0});

    clock->advance(1);
    clickAt(31, 75);
    EXPECT_EQ(owner.rows, (std::vector<int>{0, 1}));
}

TEST(ListViews, JunkViewFillsItsBounds)
{
    PanelBackdrop view;
    view.resize(40, 40);
    // The backdrop fills its whole area with this one colour.
    EXPECT_EQ(view.grab().toImage().pixelColor(20, 20), QColor(254, 253, 255));
}

TEST(ListViews, HighlightFollowsTheItemThroughASort)
{
    // The highlight stays on its item: "c" moves from row 0 to row 2 on an ascending sort and back
    // to row 0 on a descending one.
    CustomTableView table;
    auto *model = new QStandardItemModel(&table);
    for (const char *name : {"c", "a", "b"})
        model->appendRow({new QStandardItem, new QStandardItem(name)});
    table.setModel(model);
    table.setRowNum(0); // "c"
    model->sort(1);
    EXPECT_EQ(table.rowNum(), 2);
    model->sort(1, Qt::DescendingOrder);
    EXPECT_EQ(table.rowNum(), 0);
    table.setRowNum(1); // "b"
    model->sort(1);
    EXPECT_EQ(model->index(table.rowNum(), 1).data().toString(), "b");

    // In the outline, "z copy" is row 1 under the expanded group and becomes row 2 once "y copy"
    // sorts ahead of it.
    NewOutlineView outline;
    auto *tree = new QStandardItemModel(&outline);
    auto *group = new QStandardItem("group");
    group->appendRow(new QStandardItem("z copy"));
    group->appendRow(new QStandardItem("y copy"));
    tree->appendRow(group);
    outline.setModel(tree);
    outline.expandAll();
    outline.setRowNum(1); // "z copy"
    tree->sort(0);
    EXPECT_EQ(outline.rowNum(), 2);
}

// The table takes no focus, and a click leaves the selection empty.
TEST(ListViews, ClickedCellsGetNoFocusFrameAndNoSelection)
{
    CustomTableView table;
    table.setModel(rows(3, &table));
    table.resize(300, 200);
    table.show();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(table.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(table.selectionModel()->hasSelection());
}

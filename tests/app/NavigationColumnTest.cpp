/*
 * Tests NavigationColumn over a PageSwitcher holding nine FakeTool controllers with ids 0 to 8;
 * only tool 8 is tied to a busy flag that the tests set. The column is a member, so it is built
 * before the constructor body registers the tools and shows page 0. Helpers read the selected cell
 * from the cells' flags and the shown page from whether each page is hidden, and each fails the
 * test if more than one matches. The tests cover each cell's name, icon and colours, whether every
 * name fits its cell, the vertical layout, and how mouse clicks move the selection and the page,
 * including while a tool is busy.
 */
#include "app/NavigationColumn.h"
#include "FakeTool.h"
#include "app/NavigationCell.h"
#include "app/NavigationCellView.h"
#include "app/NavigationItem.h"
#include "app/PageSwitcher.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LeftViewCtlTest : public ::testing::Test {
protected:
    LeftViewCtlTest()
    {
        // Only tool 8 gets the flag; a FakeTool with no flag can always be left.
        for (int id = 0; id < 9; ++id)
            man.addView(std::make_unique<FakeTool>(id, id == 8 ? &shredderBusy : nullptr));
        man.showView(0);
    }

    // Takes the cell at position id, so the tests rely on the cells coming in id order.
    NavigationCell *cell(int id) const { return column.cells().at(id)->cellController; }
    // Returns the cellID of the one selected cell, or -1 when no cell is selected.
    int selectedCell() const
    {
        int selected = -1;
        for (const auto &item : column.cells())
            if (item->cellSelected) {
                EXPECT_EQ(selected, -1) << "two cells selected";
                selected = item->cellID;
            }
        return selected;
    }
    // Returns the toolId of the one page that is not hidden, or -1 when every page is hidden.
    int shownPage() const
    {
        int shown = -1;
        for (const auto &tool : man.views())
            if (!tool->pageWidget()->isHidden()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = tool->toolId();
            }
        return shown;
    }
    // Presses at y 18, half of the 36-pixel cell height, so the click lands inside the cell's
    // view.
    void click(int id) { QTest::mouseClick(cell(id)->view(), Qt::LeftButton, {}, QPoint(50, 18)); }

    bool shredderBusy = false;
    PageSwitcher man;
    // Declared after man, so the column is built with a switcher that already exists and is
    // destroyed before that switcher.
    NavigationColumn column{&man};
};

TEST_F(LeftViewCtlTest, NineCellsWithJunkCleanerSelectedAtStart)
{
    const char *names[] = {"Junk Cleaner", "Uninstaller",   "Duplicate Cleaner", "Large File Cleaner", "Disk Manager",
                           "Quit APPs",    "Startup Items", "Internet Cleanup",  "File Shredder"};
    ASSERT_EQ(column.cells().size(), 9u);
    for (int id = 0; id < 9; ++id) {
        EXPECT_EQ(cell(id)->nameLabel()->text(), names[id]);
        EXPECT_FALSE(cell(id)->iconImageView()->pixmap().isNull()) << names[id];
        const bool selected = id == 0;
        // Only cell 0 shows its selection background and the selected text colour; the other eight
        // show the grey used for names that are not selected.
        EXPECT_EQ(cell(id)->selectBgImageView()->isHidden(), !selected) << names[id];
        EXPECT_EQ(cell(id)->nameLabel()->palette().color(QPalette::WindowText),
                  selected ? QColor(78, 187, 71) : QColor(153, 153, 153))
            << names[id];
    }
    EXPECT_EQ(selectedCell(), 0);
    EXPECT_FALSE(cell(0)->selectBgImageView()->pixmap().isNull());
}

TEST_F(LeftViewCtlTest, EveryNameFitsItsCellSelectedOrNot)
{
    for (const auto &item : column.cells()) {
        for (bool selected : {false, true}) {
            // Each cell is set to both states by hand and refreshCellView is called, so each name
            // is measured as it is drawn both when selected and when not.
            item->cellSelected = selected;
            item->cellController->refreshCellView();
            const QLabel *label = item->cellController->nameLabel();
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << label->text().toStdString() << (selected ? " selected" : "");
            EXPECT_LE(label->x() + label->width(), NavigationColumn::columnWidth);
        }
    }
}

TEST_F(LeftViewCtlTest, SectionsStartFiftyBelowTheirHeaderAndCellsFollow38Apart)
{
    // Measured as the layout does, from the bottom: a cell's bottom edge against its header's.
    const auto bottom = [](const QRect &r) { return r.y() + r.height(); };
    // Cells 0 to 3 sit under the cleanup header, 4 to 6 under tools, and 7 and 8 under privacy.
    // For a header whose bottom is at B, the first cell's bottom is at B + 50, so its 36-pixel
    // view starts at B + 14; the next cell starts at B + 52, which leaves 2 pixels between cells.
    EXPECT_EQ(bottom(cell(0)->view()->geometry()), bottom(column.cleanupView()->geometry()) + 50);
    EXPECT_EQ(bottom(cell(4)->view()->geometry()), bottom(column.toolsView()->geometry()) + 50);
    EXPECT_EQ(bottom(cell(7)->view()->geometry()), bottom(column.privacyView()->geometry()) + 50);
    for (int id : {1, 2, 3, 5, 6, 8})
        EXPECT_EQ(cell(id)->view()->y(), cell(id - 1)->view()->y() + 38) << id;
    for (int id = 0; id < 9; ++id) {
        EXPECT_EQ(cell(id)->view()->size(), QSize(NavigationColumn::columnWidth, 36));
        EXPECT_LE(bottom(cell(id)->view()->geometry()), column.height());
    }
    // Each header lies wholly below the last cell of the section before it.
    EXPECT_GT(column.toolsView()->y(), bottom(cell(3)->view()->geometry()));
    EXPECT_GT(column.privacyView()->y(), bottom(cell(6)->view()->geometry()));
}

TEST_F(LeftViewCtlTest, ClickSelectsTheCellAndShowsItsPage)
{
    // One click moves both the selection and the visible page, and takes the selection look off
    // cell 0.
    click(3);
    EXPECT_EQ(selectedCell(), 3);
    EXPECT_EQ(shownPage(), 3);
    EXPECT_FALSE(cell(3)->selectBgImageView()->isHidden());
    EXPECT_TRUE(cell(0)->selectBgImageView()->isHidden());
    EXPECT_EQ(cell(0)->nameLabel()->palette().color(QPalette::WindowText), QColor(153, 153, 153));

    click(3); // the selected cell again
    EXPECT_EQ(selectedCell(), 3);
    EXPECT_EQ(shownPage(), 3);

    click(8);
    EXPECT_EQ(shownPage(), 8);
}

TEST_F(LeftViewCtlTest, BusyToolBlocksClicksOnEveryCell)
{
    // Cell 8 is selected first, so the page that becomes busy is the one shown.
    click(8);
    shredderBusy = true;
    // While tool 8 cannot be left, clicks on other cells and on cell 8 itself change neither the
    // selection nor the page.
    for (int id : {0, 4, 7, 8}) {
        click(id);
        EXPECT_EQ(selectedCell(), 8);
        EXPECT_EQ(shownPage(), 8);
    }
    shredderBusy = false;
    // Once the flag is cleared, the next click goes through.
    click(4);
    EXPECT_EQ(selectedCell(), 4);
    EXPECT_EQ(shownPage(), 4);
}

} // namespace

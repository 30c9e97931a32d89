/*
 * Drives the Quit APPs page through its widgets. A fixture builds QuitAppsPage from the harness's
 * fake dependencies, finds child widgets by object name, and reads the list view's model, the
 * select-all box image and Close's enabled state. Listings and samples happen only when the
 * harness's manual clock is advanced, and they arrive asynchronously. So each check that depends
 * on them waits until waitUntil has pumped the event loop to the expected state.
 */
#include "QuitAppsHarness.h"

#include "kit/CheckButtonCell.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "quitapps/QuitAppsPage.h"
#include "quitapps/TaskManagerListModel.h"

#include <QLabel>
#include <gtest/gtest.h>

// What only the widgets show: the rows, the header box and Close, the figures in their
// colours, and that clicks reach the model. What the page decides is in PageModelTest.

namespace {

// Expected text colours: the 37.5 % CPU figure below is drawn green and the 62.5 % memory figure
// red.
const QColor green(78, 187, 71);
const QColor red(208, 2, 27);

class QuitAppsPageTest : public ::testing::Test {
protected:
    template <typename T> T *find(const char *name)
    {
        // Searches the whole tree under pageWidget by object name; a missing widget is recorded as
        // a failure naming it, and null comes back.
        T *found = page.pageWidget()->findChild<T *>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        // Reads through the view's own model, so the test sees what the view paints; the role
        // picks the text or, for the box column, the image name.
        const auto *rows = find<ListTableView>("applicationList")->model();
        return rows->data(rows->index(row, column), role);
    }
    // A click on a row's box, as its cell reports it.
    void clickBox(int row)
    {
        auto *list = find<ListTableView>("applicationList");
        // The cast relies on the CheckBox column's delegate being a CheckButtonCell; its click
        // action is called with the row's index instead of a synthetic mouse event.
        auto *box = static_cast<CheckButtonCell *>(list->itemDelegateForColumn(TaskManagerListModel::CheckBox));
        box->delegate()->clickButtonAction(box, list->model()->index(row, TaskManagerListModel::CheckBox));
    }
    QString headerBox() { return find<PlainImageButton>("selectAllBox")->normalImageName(); }
    bool closeTakesClicks() { return find<TextImageButton>("closeButton")->isButtonEnabled(); }
    void list(const std::vector<std::pair<int, QString>> &apps, size_t rows)
    {
        h.setRunning(apps);
        // One figures interval is what makes the page list again; the wait ends when the page
        // model holds `rows` rows.
        h.clock->advance(QuitAppsPageModel::figuresIntervalMs);
        ASSERT_TRUE(waitUntil([&] { return page.model().rows().size() == rows; }));
    }

    QuitAppsHarness h;
    // Declared after h, so the harness and the shared state its deps point to exist before the
    // page is built.
    QuitAppsPage page{h.deps()};
};

} // namespace

TEST_F(QuitAppsPageTest, RowsShowNameMemoryAndTickAndTheHeaderBoxAndCloseFollow)
{
    EXPECT_EQ(page.toolId(), 5);
    EXPECT_TRUE(page.canLeave());
    EXPECT_EQ(headerBox(), "checkbox-unsel");
    EXPECT_FALSE(closeTakesClicks());

    // The harness gives pid × 1,000,000 resident bytes, so pid 12 shows 12.00 MB; new rows come in
    // ticked, which ticks the header and enables Close.
    list({{10, "Files"}, {12, "Editor.app"}}, 2);
    EXPECT_EQ(cell(1, TaskManagerListModel::Name).toString(), "Editor");
    EXPECT_EQ(cell(1, TaskManagerListModel::Size).toString(), "12.00 MB");
    EXPECT_EQ(cell(1, TaskManagerListModel::CheckBox, Qt::DecorationRole).toString(), "checkbox-checked");
    EXPECT_EQ(headerBox(), "checkbox-checked");
    EXPECT_TRUE(closeTakesClicks());

    // One of two rows unticked gives half-checked; a header click from there ticks all, and a
    // second one unticks all and disables Close.
    clickBox(1);
    EXPECT_EQ(cell(1, TaskManagerListModel::CheckBox, Qt::DecorationRole).toString(), "checkbox-unsel");
    EXPECT_EQ(headerBox(), "checkbox-halfchecked");
    find<PlainImageButton>("selectAllBox")->click();
    EXPECT_EQ(headerBox(), "checkbox-checked");
    find<PlainImageButton>("selectAllBox")->click();
    EXPECT_EQ(headerBox(), "checkbox-unsel");
    EXPECT_FALSE(closeTakesClicks());
}

TEST_F(QuitAppsPageTest, CloseAndRefreshReachTheModel)
{
    list({{30, "A"}, {31, "B"}}, 2);
    // Unticking A leaves only B, so Close asks the fake killer for pid 31 alone, and that row
    // leaves the list at once.
    clickBox(0);
    find<TextImageButton>("closeButton")->click();
    EXPECT_EQ(h.shared->killed, (std::vector<int>{31}));
    EXPECT_EQ(find<ListTableView>("applicationList")->model()->rowCount(), 1);

    h.setRunning({{30, "A"}, {32, "C"}});
    // Refresh empties the list before the new listing arrives; C comes in ticked, so Close is
    // enabled again.
    find<PlainImageButton>("refreshButton")->click();
    EXPECT_EQ(find<ListTableView>("applicationList")->model()->rowCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return find<ListTableView>("applicationList")->model()->rowCount() == 2; }));
    EXPECT_EQ(cell(1, TaskManagerListModel::Name).toString(), "C");
    EXPECT_TRUE(closeTakesClicks());
}

TEST_F(QuitAppsPageTest, FiguresShowInTheirColours)
{
    EXPECT_EQ(find<QLabel>("cpuFigure")->text(), "--");
    EXPECT_EQ(find<QLabel>("temperatureFigure")->text(), "--°");
    // The first sample, memory alone, before the machine's CPU moves on.
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("memoryFigure")->text() != "--"; }));
    // One CPU busy a quarter of the interval, the other a half; memory 62.5 % used.
    h.proc.file("stat", "cpu  0 0 0 0\ncpu0 25 0 0 1075 0 0 0 0\ncpu1 40 0 10 1050 0 0 0 0\n");
    // Against the harness's base of idle 1000 per CPU, cpu0 moves 25 busy of 100 and cpu1 50 of
    // 100, averaging 37.5 %.
    h.clock->advance(QuitAppsPageModel::figuresIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("cpuFigure")->text() == "37.5%"; }));
    EXPECT_EQ(find<QLabel>("cpuFigure")->palette().color(QPalette::WindowText), green);
    EXPECT_EQ(find<QLabel>("memoryFigure")->text(), "62.5%");
    EXPECT_EQ(find<QLabel>("memoryFigure")->palette().color(QPalette::WindowText), red);

    // This brings the total advance to one temperature interval, when the fake disk's default 42
    // is read.
    h.clock->advance(QuitAppsPageModel::temperatureIntervalMs - QuitAppsPageModel::figuresIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("temperatureFigure")->text() == "42°"; }));
}

TEST(QuitAppsNames, DotAppIsTakenOut)
{
    // Every ".app" is removed, even one inside the name; other names pass unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"Safari.app", "Safari"}, {"Files", "Files"}, {"My.app Tool.app", "My Tool"}, {"application", "application"}};
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(TaskManagerListModel::shownName(name), shown) << name;
}

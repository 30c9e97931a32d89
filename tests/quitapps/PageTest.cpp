#include "QuitAppsHarness.h"

#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "quitapps/TaskManagerListModel.h"

#include <QLabel>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class QuitApps : public ::testing::Test, public QuitAppsHarness {
protected:
    void list(const std::vector<std::pair<int, QString>> &apps)
    {
        setRunning(apps);
        pass(QuitAppsPage::figuresIntervalMs);
    }
    QString cell(int row, int column) const
    {
        const auto *model = page->listTableView()->model();
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    }
};

} // namespace

TEST_F(QuitApps, ListsEachApplicationOnceAndNeverItself)
{
    list({{10, "Files"}, {11, "Pumicor"}, {10, "Files again"}, {12, "Editor.app"}});
    EXPECT_EQ(rowPids(), (std::vector<int>{10, 12}));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(cell(1, TaskManagerListModel::Name), "Editor");
    EXPECT_EQ(cell(1, TaskManagerListModel::Size), "12.00 MB");
    EXPECT_EQ(page->selectAllButSt(), 1);
    EXPECT_TRUE(page->closeBut()->isButtonEnabled());
    EXPECT_EQ(page->toolId(), 5);
    EXPECT_TRUE(page->canLeave());
}

TEST_F(QuitApps, ANewApplicationAppearsTickedAfterOneTickAndAQuitOneStays)
{
    list({{10, "Files"}, {11, "Editor"}});
    page->setAllSelectOrNoSelect(); // all ticked -> none
    ASSERT_EQ(ticks(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(page->closeBut()->isButtonEnabled());

    list({{11, "Editor"}, {12, "Browser"}});
    EXPECT_EQ(rowPids(), (std::vector<int>{10, 11, 12})) << "Files quit on its own but stays listed";
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(page->selectAllButSt(), 2);
    EXPECT_TRUE(page->closeBut()->isButtonEnabled());

    page->refButtonAction();
    settle();
    EXPECT_EQ(rowPids(), (std::vector<int>{11, 12})) << "refresh rebuilds the list";
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
}

TEST_F(QuitApps, SelectAllAndRowBoxes)
{
    struct Case {
        std::vector<bool> before;
        int action; // -2: the header box; otherwise the row clicked (-1: no row)
        std::vector<bool> after;
        int state;
        bool closeEnabled;
    };
    const Case cases[] = {
        {{true, true, true}, -2, {false, false, false}, 0, false},
        {{true, false, true}, -2, {true, true, true}, 1, true},
        {{false, false, false}, -2, {true, true, true}, 1, true},
        {{}, -2, {}, 1, true},
        {{true, true, true}, 1, {true, false, true}, 2, true},
        {{false, true, false}, 1, {false, false, false}, 0, false},
        {{true, false, true}, 1, {true, true, true}, 1, true},
        {{true, false, true}, -1, {true, false, true}, 2, true},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, QString>> apps;
        for (size_t i = 0; i < c.before.size(); ++i)
            apps.emplace_back(int(20 + i), QString("App %1").arg(i));
        setRunning(apps);
        page->refButtonAction();
        settle();
        for (size_t i = 0; i < c.before.size(); ++i)
            if (!c.before[i])
                page->changeCloseButtonState(int(i));
        if (c.action == -2)
            page->setAllSelectOrNoSelect();
        else
            page->changeCloseButtonState(c.action);
        EXPECT_EQ(ticks(), c.after) << "case " << (&c - cases);
        EXPECT_EQ(page->selectAllButSt(), c.state) << "case " << (&c - cases);
        EXPECT_EQ(page->closeBut()->isButtonEnabled(), c.closeEnabled) << "case " << (&c - cases);
    }
}

TEST_F(QuitApps, CloseQuitsExactlyTheTickedApplications)
{
    list({{30, "A"}, {31, "B"}, {32, "C"}, {33, "D"}, {34, "E"}});
    page->changeCloseButtonState(1);
    page->changeCloseButtonState(3);
    page->closeButtonAction();
    EXPECT_EQ(shared->killed, (std::vector<int>{30, 32, 34}));
    EXPECT_EQ(rowPids(), (std::vector<int>{31, 33}));
    EXPECT_EQ(page->selectAllButSt(), 0);
    EXPECT_FALSE(page->closeBut()->isButtonEnabled());

    // A process that refuses the signal still runs: its row stays, ticked.
    shared->refusing = {33};
    page->setAllSelectOrNoSelect();
    page->closeButtonAction();
    EXPECT_EQ(rowPids(), (std::vector<int>{33}));
    EXPECT_TRUE(page->closeBut()->isButtonEnabled());
    EXPECT_TRUE(scope.log->lines().contains("Cannot quit D (33)"));
}

TEST_F(QuitApps, FiguresAndTheirColours)
{
    const std::pair<float, QColor> colours[] = {{0.0f, QColor(78, 187, 71)},
                                                {50.0f, QColor(78, 187, 71)},
                                                {50.1f, QColor(208, 2, 27)},
                                                {100.0f, QColor(208, 2, 27)}};
    for (const auto &[percent, colour] : colours)
        EXPECT_EQ(QuitAppsPage::figureColor(percent), colour) << percent;

    // One CPU busy a quarter of the interval, the other a half; memory 62.5 % used.
    proc.file("stat", "cpu  0 0 0 0\ncpu0 25 0 0 1075 0 0 0 0\ncpu1 40 0 10 1050 0 0 0 0\n");
    const QString before = page->cpuLabel()->text();
    pass(QuitAppsPage::figuresIntervalMs - 1);
    EXPECT_EQ(page->cpuLabel()->text(), before) << "not before its interval";
    pass(1);
    EXPECT_EQ(page->cpuLabel()->text(), "37.5%");
    EXPECT_EQ(page->cpuLabel()->palette().color(QPalette::WindowText), QColor(78, 187, 71));
    EXPECT_EQ(page->memoryLabel()->text(), "62.5%");
    EXPECT_EQ(page->memoryLabel()->palette().color(QPalette::WindowText), QColor(208, 2, 27));

    // An unreadable sample leaves the figure as it was.
    std::filesystem::remove(proc.path("stat"));
    pass(QuitAppsPage::figuresIntervalMs);
    EXPECT_EQ(page->cpuLabel()->text(), "37.5%");
}

TEST_F(QuitApps, TemperatureOfTheFirstDisk)
{
    pass(QuitAppsPage::temperatureIntervalMs - 1);
    EXPECT_EQ(page->temperatureLabel()->text(), "--°") << "until the first minute has passed";
    pass(1);
    EXPECT_EQ(page->temperatureLabel()->text(), "42°");
    shared->temperature = 45;
    pass(QuitAppsPage::temperatureIntervalMs);
    EXPECT_EQ(page->temperatureLabel()->text(), "45°");
    EXPECT_EQ(shared->opens, 1) << "opened once, then re-read";

    QuitAppsHarness noDisk;
    noDisk.shared->temperature = -1000;
    noDisk.pass(QuitAppsPage::temperatureIntervalMs);
    EXPECT_EQ(noDisk.page->temperatureLabel()->text(), "0°");
}

TEST(QuitAppsNames, DotAppIsTakenOut)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Safari.app", "Safari"}, {"Files", "Files"}, {"My.app Tool.app", "My Tool"}, {"application", "application"}};
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(TaskManagerListModel::shownName(name), shown) << name;
}

TEST_F(QuitApps, OneRowPerApplicationAndCloseEndsEveryInstance)
{
    list({{50, "Editor"}, {60, "Browser"}});
    // A second editor window of its own process, and the browser's helpers, since the list was made.
    {
        std::lock_guard lock(shared->mutex);
        shared->running[0].processes = {{50, 500}, {55, 550}};
        shared->running[1].processes = {{60, 600}, {61, 610}, {62, 620}};
    }
    pass(QuitAppsPage::figuresIntervalMs);
    EXPECT_EQ(rowPids(), (std::vector<int>{50, 60})) << "one row each";
    EXPECT_EQ(cell(0, TaskManagerListModel::Size), "105.00 MB") << "the memory of both instances";
    page->changeCloseButtonState(1);
    page->closeButtonAction();
    EXPECT_EQ(shared->killed, (std::vector<int>{50, 55}));

    // The first instance gone, the second still counts as the same application.
    {
        std::lock_guard lock(shared->mutex);
        shared->running = {shared->running[1]};
        shared->running[0].pid = 61;
    }
    pass(QuitAppsPage::figuresIntervalMs);
    EXPECT_EQ(rowPids(), (std::vector<int>{60}));
}

/*
 * Tests QuitAppsPageModel, the model behind the page that lists running applications and quits the
 * ticked ones. A harness supplies the running list, a clock that advances only when told, a proc
 * tree and a log. Each clock step of figuresIntervalMs brings one listing and one sample of CPU
 * and memory, and the tests wait for these to arrive. The tests cover which rows appear and stay,
 * the tick rules for rows and the header box, what Close kills, a listing that races Close or
 * Refresh, and the figures and disk temperature.
 */
#include "QuitAppsHarness.h"

#include "quitapps/QuitAppsPageModel.h"

#include <QSignalSpy>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

// What the Quit APPs page decides: the list, its ticks and the header box, what Close quits,
// and the figures on their ticks. The widgets over it are in PageTest.

namespace {

using Ticks = QuitAppsPageModel::Ticks;
using Model = QuitAppsPageModel;

class QuitAppsPageModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first sample is taken in, so that a spy made afterwards counts only the ticks'.
        QSignalSpy figures(&model, &Model::figuresChanged);
        // start() must come after the spy is made, or the first sample could arrive unseen and the
        // wait would fail.
        model.start();
        ASSERT_TRUE(waitUntil([&] { return figures.count() > 0; }));
    }

    std::vector<int> rowPids() const { return QuitAppsHarness::pidsOf(model.rows()); }
    std::vector<bool> ticks() const { return QuitAppsHarness::ticksOf(model.rows()); }
    // The applications running from now on, listed on the next tick; returns once `rows`
    // rows are listed.
    void list(const std::vector<std::pair<int, QString>> &apps, size_t rows)
    {
        h.setRunning(apps);
        // Advancing the clock by one interval brings the next listing, which picks up the new
        // list.
        h.clock->advance(Model::figuresIntervalMs);
        ASSERT_TRUE(waitUntil([&] { return model.rows().size() == rows; })) << model.rows().size();
    }

    QuitAppsHarness h;
    // Declared after h, so the harness exists when its deps() are handed to the model.
    QuitAppsPageModel model{h.deps()};
};

} // namespace

TEST_F(QuitAppsPageModelTest, ListsEachApplicationOnceAndNeverItself)
{
    EXPECT_EQ(model.ticks(), Ticks::None);
    EXPECT_FALSE(model.canClose());
    // Pid 10 appears twice but is listed once, and pid 11 is left out as the application itself,
    // so two rows remain. New rows start ticked, which makes the header All.
    list({{10, "Files"}, {11, "Pumicor"}, {10, "Files again"}, {12, "Editor.app"}}, 2);
    EXPECT_EQ(rowPids(), (std::vector<int>{10, 12}));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(model.rows()[1].memSize, 12e6f) << "resident memory of its process";
    EXPECT_EQ(model.ticks(), Ticks::All);
    EXPECT_TRUE(model.canClose());
}

TEST_F(QuitAppsPageModelTest, ANewApplicationAppearsTickedAfterOneTickAndAQuitOneStays)
{
    list({{10, "Files"}, {11, "Editor"}}, 2);
    QSignalSpy changed(&model, &Model::rowsChanged);
    // With every row ticked, the header box unticks all of them.
    model.tickAll(); // all ticked -> none
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(ticks(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(model.canClose());

    list({{11, "Editor"}, {12, "Browser"}}, 3);
    // A row stays after its application quits; only the new Browser row starts ticked.
    EXPECT_EQ(rowPids(), (std::vector<int>{10, 11, 12})) << "Files quit on its own but stays listed";
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(model.ticks(), Ticks::Some);
    EXPECT_TRUE(model.canClose());

    // refresh() empties the rows at once, and the next listing shows only what is running.
    model.refresh();
    EXPECT_TRUE(model.rows().empty()) << "refresh drops the list at once";
    EXPECT_FALSE(model.canClose());
    ASSERT_TRUE(waitUntil([&] { return model.rows().size() == 2; }));
    EXPECT_EQ(rowPids(), (std::vector<int>{11, 12})) << "and lists afresh";
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
}

TEST(QuitAppsTicks, TheHeaderBoxAndRowBoxes)
{
    struct Case {
        std::vector<bool> before;
        int action; // -2: the header box; otherwise the row clicked (-1: no row)
        std::vector<bool> after;
        Ticks ticks;
        QString image;
    };
    const Case cases[] = {
        {{true, true, true}, -2, {false, false, false}, Ticks::None, "checkbox-unsel"},
        {{true, false, true}, -2, {true, true, true}, Ticks::All, "checkbox-checked"},
        {{false, false, false}, -2, {true, true, true}, Ticks::All, "checkbox-checked"},
        {{}, -2, {}, Ticks::All, "checkbox-checked"}, // and Close takes clicks, as it always has
        {{true, true, true}, 1, {true, false, true}, Ticks::Some, "checkbox-halfchecked"},
        {{false, true, false}, 1, {false, false, false}, Ticks::None, "checkbox-unsel"},
        {{true, false, true}, 1, {true, true, true}, Ticks::All, "checkbox-checked"},
        {{true, false, true}, -1, {true, false, true}, Ticks::Some, "checkbox-halfchecked"},
        {{true, false, true}, 3, {true, false, true}, Ticks::Some, "checkbox-halfchecked"},
    };
    for (const Case &c : cases) {
        // The case's index, printed with each failure.
        const auto at = &c - cases;
        QuitAppsHarness h;
        std::vector<std::pair<int, QString>> apps;
        for (size_t i = 0; i < c.before.size(); ++i)
            apps.emplace_back(int(20 + i), QString("App %1").arg(i));
        h.setRunning(apps);
        QuitAppsPageModel model(h.deps());
        model.start();
        ASSERT_TRUE(waitUntil([&] { return model.rows().size() == c.before.size(); })) << "case " << at;
        // Rows start ticked, so each false in before is reached by one toggle.
        for (size_t i = 0; i < c.before.size(); ++i)
            if (!c.before[i])
                model.toggle(int(i));
        // The header box ticks all rows unless all are already ticked, in which case it unticks
        // all. A row index out of range changes nothing.
        if (c.action == -2)
            model.tickAll();
        else
            model.toggle(c.action);
        EXPECT_EQ(QuitAppsHarness::ticksOf(model.rows()), c.after) << "case " << at;
        EXPECT_EQ(model.ticks(), c.ticks) << "case " << at;
        EXPECT_EQ(model.ticksImage(), c.image) << "case " << at;
        // Close is enabled whenever the state is not None, including for the empty list.
        EXPECT_EQ(model.canClose(), c.ticks != Ticks::None) << "case " << at;
    }
}

TEST_F(QuitAppsPageModelTest, CloseQuitsExactlyTheTickedApplications)
{
    list({{30, "A"}, {31, "B"}, {32, "C"}, {33, "D"}, {34, "E"}}, 5);
    model.toggle(1);
    model.toggle(3);
    model.closeTicked();
    // Pids are killed in row order and their rows are dropped; the unticked rows remain.
    EXPECT_EQ(h.shared->killed, (std::vector<int>{30, 32, 34}));
    EXPECT_EQ(rowPids(), (std::vector<int>{31, 33}));
    EXPECT_EQ(model.ticks(), Ticks::None);
    EXPECT_FALSE(model.canClose());

    // A process that refuses the signal still runs: its row stays, ticked.
    h.shared->refusing = {33};
    model.tickAll();
    model.closeTicked();
    EXPECT_EQ(rowPids(), (std::vector<int>{33}));
    EXPECT_EQ(model.ticks(), Ticks::All);
    EXPECT_TRUE(model.canClose());
    EXPECT_TRUE(h.scope.log->lines().contains("Cannot quit D (33)"));
}

TEST(QuitAppsListing, AListingMadeBeforeCloseOrRefreshBringsNothingBack)
{
    const std::pair<const char *, std::function<void(Model &)>> actions[] = {
        {"close", [](Model &model) { model.closeTicked(); }},
        {"refresh", [](Model &model) { model.refresh(); }},
    };
    for (const auto &[name, action] : actions) {
        QuitAppsHarness h;
        h.setRunning({{30, "A"}, {31, "B"}});
        Model model(h.deps());
        model.start();
        ASSERT_TRUE(waitUntil([&] { return model.rows().size() == 2 && !model.isBusy(); })) << name;
        // Unticking A makes Close act on B alone.
        model.toggle(0);

        // A listing reads A and B, then B is quit before it is taken in.
        {
            std::lock_guard lock(h.shared->mutex);
            // Held listings stop after reading the running list until they are released. The test
            // waits until one is held, then quits B and closes or refreshes before letting the
            // listing finish.
            h.shared->holdListings = true;
        }
        h.clock->advance(Model::figuresIntervalMs);
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(h.shared->mutex);
            return h.shared->listingHeld;
        })) << name;
        h.setRunning({{30, "A"}});
        action(model);
        {
            std::lock_guard lock(h.shared->mutex);
            h.shared->holdListings = false;
        }
        h.shared->released.notify_all();
        ASSERT_TRUE(waitUntil([&] { return !model.isBusy() && !model.rows().empty(); })) << name;
        // The held listing, made while B was running, must not bring B's row back.
        EXPECT_EQ(QuitAppsHarness::pidsOf(model.rows()), (std::vector<int>{30})) << name;
    }
}

TEST_F(QuitAppsPageModelTest, OneRowPerApplicationAndCloseEndsEveryInstance)
{
    list({{50, "Editor"}, {60, "Browser"}}, 2);
    // A second editor window of its own process, and the browser's helpers, since the list was made.
    {
        std::lock_guard lock(h.shared->mutex);
        // The processes of each application change after listing, and the rows must take them in
        // on the next tick.
        h.shared->running[0].processes = {{50, 500}, {55, 550}};
        h.shared->running[1].processes = {{60, 600}, {61, 610}, {62, 620}};
    }
    h.clock->advance(Model::figuresIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return model.rows()[1].processes.size() == 3; }));
    EXPECT_EQ(rowPids(), (std::vector<int>{50, 60})) << "one row each";
    // Memory is summed over the editor's two processes.
    EXPECT_EQ(model.rows()[0].memSize, 105e6f) << "the memory of both instances";
    model.toggle(1);
    model.closeTicked();
    // Closing the editor kills each of its processes, in order.
    EXPECT_EQ(h.shared->killed, (std::vector<int>{50, 55}));

    // The first instance gone, the second still counts as the same application.
    {
        std::lock_guard lock(h.shared->mutex);
        h.shared->running = {h.shared->running[1]};
        // With pid 60 gone, the browser's row stays under 60 because its other processes continue.
        h.shared->running[0].pid = 61;
        h.shared->running[0].processes = {{61, 610}, {62, 620}};
    }
    h.clock->advance(Model::figuresIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return model.rows()[0].processes.size() == 2; }));
    EXPECT_EQ(rowPids(), (std::vector<int>{60}));
}

TEST(QuitAppsFigures, RedAboveHalf)
{
    const std::tuple<float, const char *, bool> cases[] = {
        {0.0f, "0.0%", false}, {50.0f, "50.0%", false}, {50.1f, "50.1%", true}, {100.0f, "100.0%", true}};
    for (const auto &[percent, text, high] : cases) {
        EXPECT_EQ(Model::figure(percent).text, text) << percent;
        EXPECT_EQ(Model::figure(percent).high, high) << percent;
    }
}

TEST_F(QuitAppsPageModelTest, FiguresAreSampledOnTheirTick)
{
    // One CPU busy a quarter of the interval, the other a half; memory 62.5 % used.
    h.proc.file("stat", "cpu  0 0 0 0\ncpu0 25 0 0 1075 0 0 0 0\ncpu1 40 0 10 1050 0 0 0 0\n");
    QSignalSpy figures(&model, &Model::figuresChanged);
    const QString before = model.cpu().text;
    h.clock->advance(Model::figuresIntervalMs - 1);
    // One millisecond short of the interval, nothing is sampled.
    EXPECT_EQ(figures.count(), 0) << "not before its interval";
    h.clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return figures.count() == 1; }));
    // The CPU figure is the mean of the two cores: (25 + 50) / 2 = 37.5, which is not above half.
    EXPECT_EQ(model.cpu().text, "37.5%");
    EXPECT_FALSE(model.cpu().high);
    EXPECT_EQ(model.memory().text, "62.5%");
    EXPECT_TRUE(model.memory().high);

    // An unreadable sample leaves the figure as it was.
    std::filesystem::remove(h.proc.path("stat"));
    // With stat removed, the sample still signals, but the CPU text keeps its last value.
    h.clock->advance(Model::figuresIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return figures.count() == 2; }));
    EXPECT_EQ(model.cpu().text, "37.5%");
}

TEST_F(QuitAppsPageModelTest, TemperatureOfTheFirstDiskEveryMinute)
{
    QSignalSpy read(&model, &Model::temperatureChanged);
    h.clock->advance(Model::temperatureIntervalMs - 1);
    EXPECT_EQ(read.count(), 0);
    // Before the first temperature interval has passed, the text shows no value.
    EXPECT_EQ(model.temperatureText(), "--°") << "until the first minute has passed";
    h.clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return read.count() == 1; }));
    EXPECT_EQ(model.temperatureText(), "42°");
    h.shared->temperature = 45;
    h.clock->advance(Model::temperatureIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return read.count() == 2; }));
    EXPECT_EQ(model.temperatureText(), "45°");
    // The disk is opened once and only read again on later intervals.
    EXPECT_EQ(h.shared->opens, 1) << "opened once, then re-read";
    EXPECT_TRUE(h.scope.log->lines().contains("---------45° (the disk's temperature as SMART reports it)"));

    QuitAppsHarness noDisk;
    // With the harness's temperature set to -1000, the reading still signals and the text shows
    // 0°.
    noDisk.shared->temperature = -1000;
    QuitAppsPageModel withoutDisk(noDisk.deps());
    withoutDisk.start();
    QSignalSpy none(&withoutDisk, &Model::temperatureChanged);
    noDisk.clock->advance(Model::temperatureIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return none.count() == 1; }));
    EXPECT_EQ(withoutDisk.temperatureText(), "0°");
}

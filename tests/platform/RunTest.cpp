/*
 * Tests Run and RunSlot. RunSlot::start makes a new current Run and stops the one before it, and
 * Run::global and Run::thread put work on a run. stopAll and waitAll reach every running one. The
 * deliver calls hand a task to the main thread only for the slot's latest run and only while its
 * owner QObject lives. Each test waits for its runs to finish, through allFinished or
 * waitFinished, before its locals go out of scope.
 */
#include "platform/Run.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using platform::RunSlot;

namespace {

bool allFinished()
{
    // Polls waitAll with a zero bound, so each check returns at once, while qWaitFor keeps
    // processing events for up to five seconds.
    return QTest::qWaitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }, 5000);
}

} // namespace

TEST(Run, AStopAskedBeforeTheWorkerLooksIsSeenAndANewRunStopsTheOldOne)
{
    RunSlot slot;
    int engineStops = 0;
    const std::shared_ptr<platform::Run> first = slot.start();
    first->setOnStop([&] { ++engineStops; });
    // Stopped before any work is given, so the worker must see the stop the first time it asks.
    first->stop();
    std::atomic<bool> sawStop{false};
    platform::Run::global(first, [&](platform::Run &run) { sawStop = run.isStopped(); });
    ASSERT_TRUE(allFinished());
    EXPECT_TRUE(sawStop);

    const std::shared_ptr<platform::Run> second = slot.start();
    // Starting the second run stops the first again, yet the callback's count stays at one.
    EXPECT_EQ(engineStops, 1) << "the engine hears of a stop once";
    EXPECT_FALSE(second->isStopped());
    EXPECT_NE(first->generation(), second->generation());
    EXPECT_FALSE(slot.isCurrent(*first));
    EXPECT_TRUE(slot.isCurrent(second->generation()));

    const std::shared_ptr<platform::Run> third = slot.start();
    EXPECT_TRUE(second->isStopped());
    EXPECT_FALSE(third->isStopped());
    third->stop();
    // Even empty work on a stopped run must end for allFinished to succeed.
    platform::Run::thread(second, [](platform::Run &) {});
    platform::Run::thread(third, [](platform::Run &) {});
    EXPECT_TRUE(allFinished());
}

TEST(Run, StopAllReachesEveryRunAndWaitAllWaitsForTheirEnds)
{
    std::atomic<bool> release{false};
    std::atomic<int> sawStop{0};
    for (int i = 0; i < 3; ++i)
        platform::Run::global(std::make_shared<platform::Run>(), [&](platform::Run &run) {
            // Each worker spins until stopAll reaches it, then holds until release, so waitAll can
            // be shown to give up at its bound.
            while (!run.isStopped())
                QThread::yieldCurrentThread();
            ++sawStop;
            while (!release)
                QThread::yieldCurrentThread();
        });
    platform::Run::stopAll();
    EXPECT_FALSE(platform::Run::waitAll(std::chrono::milliseconds(20))) << "the bound holds while a run is busy";
    release = true;
    EXPECT_TRUE(platform::Run::waitAll(std::chrono::seconds(5)));
    EXPECT_EQ(sawStop, 3);
}

// Both hand-backs that do not wait drop a superseded run's result and one whose owner is gone;
// only the second takes a stopped run's.
TEST(Run, DeliverHandsOnOnlyTheLatestRunsResultWhileItsOwnerLives)
{
    struct Case {
        const char *name;
        bool takesStopped;
        void (RunSlot::*deliver)(const platform::Run &, QPointer<QObject>, platform::Dispatch::Task) const;
    };
    const Case cases[] = {
        {"deliver", false, &RunSlot::deliver<QObject>},
        {"deliverEvenIfStopped", true, &RunSlot::deliverEvenIfStopped<QObject>},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        RunSlot slot;
        std::vector<std::string> taken;
        // Runs the delivery on a worker and waits for that run to end; the handed-back task runs
        // on this thread, so it is only checked after processEvents.
        auto finish = [&](const std::shared_ptr<platform::Run> &run, const char *result) {
            QPointer<QObject> guard(owner.get());
            platform::Run::thread(run, [&slot, &c, guard, result, &taken](platform::Run &self) {
                (slot.*c.deliver)(self, guard, [&taken, result] { taken.push_back(result); });
            });
            EXPECT_TRUE(run->waitFinished(std::chrono::seconds(5)));
        };
        const std::shared_ptr<platform::Run> superseded = slot.start();
        const std::shared_ptr<platform::Run> latest = slot.start();
        // Both runs were started before either delivers, so the earlier one is already superseded
        // when its result arrives.
        finish(superseded, "superseded");
        finish(latest, "latest");
        QCoreApplication::processEvents();
        EXPECT_EQ(taken, std::vector<std::string>{"latest"});

        const std::shared_ptr<platform::Run> stopped = slot.start();
        // slot.stop stops the current run without starting another, so it is still the latest when
        // it delivers.
        slot.stop();
        finish(stopped, "stopped");
        QCoreApplication::processEvents();
        const std::vector<std::string> withStopped =
            c.takesStopped ? std::vector<std::string>{"latest", "stopped"} : std::vector<std::string>{"latest"};
        EXPECT_EQ(taken, withStopped);

        const std::shared_ptr<platform::Run> orphan = slot.start();
        finish(orphan, "orphan");
        // The owner is destroyed before events are processed, so the guard is null by then and
        // nothing is taken.
        owner.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(taken, withStopped);
    }
}

TEST(Run, DeliverAndWaitReturnsOnceTheMainThreadRanTheStepOfTheLatestRun)
{
    auto owner = std::make_unique<QObject>();
    RunSlot slot;
    const std::shared_ptr<platform::Run> superseded = slot.start();
    const std::shared_ptr<platform::Run> latest = slot.start();
    latest->stop(); // a stopped run still finishes what it has in hand

    struct Seen {
        bool returned = false;
        bool ranOnMain = false;
        bool ranBeforeReturn = false;
    };
    auto step = [&](const std::shared_ptr<platform::Run> &run) {
        auto seen = std::make_shared<Seen>();
        QPointer<QObject> guard(owner.get());
        QThread *mainThread = QThread::currentThread();
        platform::Run::thread(run, [&slot, guard, seen, mainThread](platform::Run &self) {
            bool ran = false;
            // deliverAndWait holds this worker until the main thread has run the task, and returns
            // true only when it ran.
            seen->returned = slot.deliverAndWait(self, guard, [&] {
                ran = true;
                seen->ranOnMain = QThread::currentThread() == mainThread;
            });
            seen->ranBeforeReturn = ran;
        });
        // qWaitFor keeps the main thread processing events, which the waiting delivery needs in
        // order to finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return run->isFinished(); }, 5000));
        return seen;
    };

    const auto fromLatest = step(latest);
    EXPECT_TRUE(fromLatest->returned);
    EXPECT_TRUE(fromLatest->ranOnMain);
    EXPECT_TRUE(fromLatest->ranBeforeReturn);

    // The superseded run delivers after the latest did; it returns false without running the step.
    const auto fromSuperseded = step(superseded);
    EXPECT_FALSE(fromSuperseded->returned);
    EXPECT_FALSE(fromSuperseded->ranBeforeReturn);

    const std::shared_ptr<platform::Run> orphan = slot.start();
    owner.reset();
    const auto fromOrphan = step(orphan);
    EXPECT_FALSE(fromOrphan->returned);
    EXPECT_FALSE(fromOrphan->ranBeforeReturn);
}

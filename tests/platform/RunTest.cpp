#include "platform/Run.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using platform::RunSlot;

namespace {

bool allFinished()
{
    return QTest::qWaitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }, 5000);
}

} // namespace

TEST(Run, AStopAskedBeforeTheWorkerLooksIsSeenAndANewRunStopsTheOldOne)
{
    RunSlot slot;
    int engineStops = 0;
    const std::shared_ptr<platform::Run> first = slot.start();
    first->setOnStop([&] { ++engineStops; });
    first->stop();
    std::atomic<bool> sawStop{false};
    platform::Run::global(first, [&](platform::Run &run) { sawStop = run.isStopped(); });
    ASSERT_TRUE(allFinished());
    EXPECT_TRUE(sawStop);

    const std::shared_ptr<platform::Run> second = slot.start();
    EXPECT_EQ(engineStops, 1) << "the engine hears of a stop once";
    EXPECT_FALSE(second->isStopped());
    EXPECT_NE(first->generation(), second->generation());
    EXPECT_FALSE(slot.isCurrent(*first));
    EXPECT_TRUE(slot.isCurrent(second->generation()));

    const std::shared_ptr<platform::Run> third = slot.start();
    EXPECT_TRUE(second->isStopped());
    EXPECT_FALSE(third->isStopped());
    third->stop();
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

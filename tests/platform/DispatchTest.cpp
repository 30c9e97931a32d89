#include "platform/Dispatch.h"
#include "platform/Run.h"

#include "support/Gathering.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sched.h>
#include <thread>

using platform::Dispatch;

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(Dispatch, GlobalWorkerHandsBackToTheMainThreadInOrder)
{
    std::vector<int> seen;
    std::atomic<bool> synced{false};
    QThread *mainThread = QThread::currentThread();
    bool ranOnMain = false;
    Dispatch::global([&] {
        EXPECT_FALSE(Dispatch::isMainThread());
        for (int i = 0; i < 5; ++i)
            Dispatch::mainAsync([&, i] { seen.push_back(i); });
        synced = Dispatch::mainSync([&] { ranOnMain = QThread::currentThread() == mainThread; });
    });
    ASSERT_TRUE(waitFor([&] { return synced.load(); }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Dispatch, MainSyncOnTheMainThreadRunsDirectly)
{
    int calls = 0;
    EXPECT_TRUE(Dispatch::mainSync([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
}

TEST(Dispatch, ContextGoneDropsTheTask)
{
    bool ran = false;
    auto *context = new QObject;
    Dispatch::mainAsync([&] { ran = true; }, QPointer(context));
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(Dispatch, ATaskRunningAnEventLoopLetsTheTasksQueuedAfterItRun)
{
    // Both are queued before either runs: the first waits in an event loop of its own for the
    // second.
    QEventLoop *inner = nullptr;
    bool ranInside = false;
    bool outerEnded = false;
    Dispatch::mainAsync([&] {
        QEventLoop loop;
        inner = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a bound should the second never run
        loop.exec();
        inner = nullptr;
        outerEnded = true;
    });
    Dispatch::mainAsync([&] {
        ranInside = inner != nullptr;
        if (inner)
            inner->quit();
    });
    ASSERT_TRUE(waitFor([&] { return outerEnded; }, 10000));
    EXPECT_TRUE(ranInside);
}

TEST(Dispatch, WorkerHandingOverAfterItsContextIsGoneRunsNothing)
{
    auto *context = new QObject;
    const QPointer<QObject> guard(context); // made on the main thread, as a run starts
    std::promise<void> contextGone;
    std::atomic<bool> handedOver{false};
    bool ran = false, kept = false;
    Dispatch::global([&, guard, gone = contextGone.get_future().share()] {
        gone.wait();
        Dispatch::mainAsync([&] { ran = true; }, guard);
        handedOver = true; // before the last hand-over, which may run and end the wait at once
        Dispatch::mainAsync([&] { kept = true; });
    });
    delete context;
    contextGone.set_value();
    ASSERT_TRUE(waitFor([&] { return kept; }));
    EXPECT_TRUE(handedOver);
    EXPECT_FALSE(ran);
}

TEST(Dispatch, ParallelForRunsEachIndexOnceWithinTheProcessorCount)
{
    std::vector<std::atomic<int>> runs(300);
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    Dispatch::parallelFor(runs.size(), [&](size_t i) {
        const int running = ++now;
        for (int seen = most; running > seen && !most.compare_exchange_weak(seen, running);) {
        }
        ++runs[i];
        --now;
    });
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], 1) << i;
    EXPECT_LE(most, int(Dispatch::processorCount()));
}

TEST(Dispatch, ParallelForHasItsWidthAtOnceWhenFewerQueueThreadsAreIdle)
{
    // The queue has a thread, idle; the helpers queued in one go must not all fall to it.
    std::atomic<bool> ran{false};
    Dispatch::global([&] { ran = true; });
    ASSERT_TRUE(waitFor([&] { return ran.load(); }));
    Gathering gathering(4);
    Dispatch::parallelFor(
        4, [&](size_t) { gathering.arrive(); }, nullptr, 4);
    EXPECT_EQ(gathering.most(), 4);
}

TEST(Dispatch, ParallelForFromBusyGlobalQueueThreadsEnds)
{
    // More callers than the queue has threads, each nesting a second level: every caller must
    // get through on its own thread.
    constexpr int callers = 24;
    std::atomic<int> finished{0};
    std::atomic<int> total{0};
    for (int c = 0; c < callers; ++c)
        Dispatch::global([&] {
            Dispatch::parallelFor(8, [&](size_t) { Dispatch::parallelFor(8, [&](size_t) { ++total; }); });
            ++finished;
        });
    ASSERT_TRUE(waitFor([&] { return finished == callers; }));
    EXPECT_EQ(total, callers * 64);
}

TEST(Dispatch, ParallelForLeavesOutIndicesNotBegunOnceStopped)
{
    std::atomic<bool> stop{false};
    std::vector<size_t> ran;
    Dispatch::parallelFor(
        10,
        [&](size_t i) {
            ran.push_back(i);
            if (i == 3)
                stop = true;
        },
        &stop, 1);
    EXPECT_EQ(ran, (std::vector<size_t>{0, 1, 2, 3}));
}

TEST(Dispatch, AQuitWakesAWorkerWaitingOnTheMainThreadAndNeverRunsItsTask)
{
    // A quit cannot be undone, so it happens in a child of its own.
    EXPECT_EXIT(
        {
            std::atomic<bool> ran{false};
            std::atomic<int> answer{-1};
            std::atomic<bool> asking{false};
            Dispatch::global([&] {
                asking = true;
                answer = Dispatch::mainSync([&] { ran = true; }) ? 1 : 0;
            });
            while (!asking)
                QThread::yieldCurrentThread();
            QThread::msleep(20); // most often the worker waits by now; either way it must come back
            platform::Run::quitAll(std::chrono::seconds(2));
            QElapsedTimer timer;
            timer.start();
            while (answer < 0 && timer.elapsed() < 2000)
                QThread::msleep(1);
            QCoreApplication::processEvents();
            std::_Exit(answer == 0 && !ran ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Dispatch, ThreadCountsFollowTheAffinityMaskNotTheMachine)
{
    // The mask is the calling thread's and cannot be widened again reliably: a child of its own.
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    EXPECT_EQ(Dispatch::processorCount(), unsigned(CPU_COUNT(&all)));
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0)
                std::_Exit(2);
            if (Dispatch::processorCount() != 1)
                std::_Exit(3);
            // One processor: the caller does every index itself, no helper is queued.
            const auto caller = std::this_thread::get_id();
            std::atomic<int> elsewhere{0};
            Dispatch::parallelFor(64, [&](size_t) { elsewhere += std::this_thread::get_id() != caller; });
            std::_Exit(elsewhere == 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

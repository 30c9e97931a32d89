#include "platform/Dispatch.h"
#include "platform/Run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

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
    Dispatch::mainAsync([&] { ran = true; }, context);
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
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

#include "platform/Dispatch.h"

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
            Dispatch::main([&, i] { seen.push_back(i); });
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
    Dispatch::main([&] { ran = true; }, context);
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

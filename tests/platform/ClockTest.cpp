/*
 * Tests the two clocks behind the platform interface: a manual clock whose time moves only through
 * advance or sleep, and a Qt clock that runs on real timers. Each test checks that a repeat stops
 * through its handle, through its own callback, or when its context object is destroyed. It also
 * checks that sleep waits its full time or ends early once a stop flag is set.
 */
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "support/ManualClock.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using platform::Repeat;

TEST(Clock, ManualRepeatRunsOncePerPeriodUntilStopped)
{
    ManualClock clock;
    int ticks = 0;
    Repeat repeat = clock.every(3000, nullptr, [&] { ++ticks; });
    clock.advance(2999);
    EXPECT_EQ(ticks, 0);
    clock.advance(1);
    EXPECT_EQ(ticks, 1);
    // From 3000 the clock moves to 12000, so ticks fall due at 6000, 9000 and 12000: four in all.
    clock.advance(9000);
    EXPECT_EQ(ticks, 4);
    // The live repeat is the one scheduled item left.
    EXPECT_EQ(clock.pending(), 1u);
    repeat.stop();
    EXPECT_FALSE(repeat.isActive());
    clock.advance(9000);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(Clock, ManualRepeatEndsWithItsContextItsHandleOrItsOwnStop)
{
    ManualClock clock;
    int byContext = 0, byHandle = 0, bySelf = 0;
    auto context = std::make_unique<QObject>();
    Repeat contextRepeat = clock.every(10, context.get(), [&] { ++byContext; });
    auto handle = std::make_unique<Repeat>(clock.every(10, nullptr, [&] { ++byHandle; }));
    Repeat self;
    self = clock.every(10, nullptr, [&] {
        if (++bySelf == 2)
            self.stop();
    });
    clock.advance(10);
    // Each repeat has ticked once at 10; destroying the context and the handle ends the first two
    // before the next tick at 20, while the third stops itself at its second tick.
    context.reset();
    handle.reset();
    clock.advance(100);
    EXPECT_EQ(byContext, 1);
    EXPECT_EQ(byHandle, 1);
    EXPECT_EQ(bySelf, 2);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(Clock, QtRepeatRunsUntilItStopsItself)
{
    platform::QtClock clock;
    int ticks = 0;
    Repeat repeat;
    repeat = clock.every(1, nullptr, [&] {
        if (++ticks == 3)
            repeat.stop();
    });
    // Waits up to 5 s on real timers for the repeat to stop itself at its third tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !repeat.isActive(); }, 5000));
    // A one-off delay queued after the stop comes due later than any tick that could follow.
    bool later = false;
    clock.after(20, nullptr, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    EXPECT_EQ(ticks, 3);
}

TEST(Clock, QtRepeatEndsWithItsContext)
{
    platform::QtClock clock;
    auto context = std::make_unique<QObject>();
    int ticks = 0;
    Repeat repeat = clock.every(1, context.get(), [&] { ++ticks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 5000));
    // Destroying the context must take the repeat's timer with it, so the count seen now has to
    // stay fixed.
    context.reset();
    const int seen = ticks;
    bool later = false;
    clock.after(20, nullptr, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    EXPECT_EQ(ticks, seen);
    repeat.stop(); // after its timer went with the context
}

TEST(Clock, QtSleepWaitsItsTimeOrEndsOnAStop)
{
    platform::QtClock clock;
    std::atomic<bool> stop{false};
    qint64 start = clock.now();
    clock.sleep(30, stop);
    EXPECT_GE(clock.now() - start, 30);

    // A stop set while it waits ends the wait within a step.
    std::atomic<bool> asleep{false};
    std::atomic<bool> woke{false};
    // The long sleep runs on another thread so the main thread can set the stop flag while it
    // waits.
    platform::Dispatch::thread([&] {
        asleep = true;
        clock.sleep(60000, stop);
        woke = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asleep.load(); }, 5000));
    start = clock.now();
    stop = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return woke.load(); }, 5000));
    // The wake comes well under 5000 ms, far short of the 60000 ms asked for.
    EXPECT_LT(clock.now() - start, 5000);
}

TEST(Clock, ManualSleepMovesTheTimeOnAndRunsNothing)
{
    ManualClock clock;
    int ran = 0;
    clock.after(100, nullptr, [&] { ++ran; });
    const qint64 start = clock.now();
    std::atomic<bool> stop{false};
    // A manual sleep moves the time on by 1000 ms without running the delay that fell due at 100.
    clock.sleep(1000, stop);
    EXPECT_EQ(clock.now() - start, 1000);
    EXPECT_EQ(ran, 0);
}

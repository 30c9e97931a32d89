#include "duplicates/ProgressAnimation.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ProgressAnimation, PlacesTheBarAndPollsOnce)
{
    ProgressAnimation animation;
    const int w = animation.width();
    ASSERT_GT(w, 0);
    EXPECT_EQ(animation.prograssFrame().x(), -310) << "the bar starts left of the track";

    animation.baseNumberSetPrograss(50);
    EXPECT_EQ(animation.prograssFrame().x(), -w / 2);
    EXPECT_EQ(animation.prograssFrame().width(), w);
    animation.stop();
    EXPECT_EQ(animation.prograssFrame().x(), -w / 2) << "stop without polling leaves the bar";

    int polls = 0;
    animation.setTarget([&] { ++polls; });
    animation.setTimeSize(0.005);
    animation.startUpdatePrograss();
    animation.startUpdatePrograss();
    EXPECT_EQ(animation.findChildren<QTimer *>().size(), 1) << "a second start makes no second timer";
    EXPECT_TRUE(QTest::qWaitFor([&] { return polls > 2; }, 5000));

    animation.stop();
    EXPECT_FALSE(animation.isPolling());
    EXPECT_EQ(animation.prograssFrame(), QRect(0, 0, w, animation.height())) << "stop shows the bar full";
    for (const QTimer *timer : animation.findChildren<QTimer *>())
        EXPECT_FALSE(timer->isActive()) << "no poll after a stop";

    animation.baseNumberSetPrograss(100);
    EXPECT_EQ(animation.prograssFrame().x(), 0);
}

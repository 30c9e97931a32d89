/*
 * Checks where `ProgressAnimation` places its bar: at -310 before any value, then at -w/2 for 50
 * and at 0 for 100. It also checks the bar is drawn full at the origin when `stop` follows a
 * start.
 */
#include "duplicates/ProgressAnimation.h"

#include <gtest/gtest.h>

TEST(ProgressAnimation, PlacesTheBarAndShowsItFullWhenTheSearchEnds)
{
    ProgressAnimation animation;
    const int w = animation.width();
    ASSERT_GT(w, 0);
    EXPECT_EQ(animation.prograssFrame().x(), -310) << "the bar starts left of the track";

    animation.baseNumberSetPrograss(50);
    EXPECT_EQ(animation.prograssFrame().x(), -w / 2);
    EXPECT_EQ(animation.prograssFrame().width(), w);
    animation.stop();
    EXPECT_EQ(animation.prograssFrame().x(), -w / 2) << "stop without a search leaves the bar";

    // Two starts still leave one running state, which a single stop ends.
    animation.startUpdatePrograss();
    animation.startUpdatePrograss();
    EXPECT_TRUE(animation.isRunning());
    animation.stop();
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(animation.prograssFrame(), QRect(0, 0, w, animation.height())) << "stop shows the bar full";

    animation.baseNumberSetPrograss(100);
    EXPECT_EQ(animation.prograssFrame().x(), 0);
}

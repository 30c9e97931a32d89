#include "kit/ProgressCreep.h"
#include "kit/SpinningImage.h"
#include "support/ManualClock.h"

#include <QPixmap>
#include <gtest/gtest.h>

#include <vector>

TEST(SpinningImageTest, TurnsOnlyWhileOnScreen)
{
    auto clock = std::make_shared<ManualClock>();
    QWidget parent;
    auto *image = new SpinningImage(clock, &parent);
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::red);
    image->setPixmap(pixmap);
    image->resize(36, 36);
    EXPECT_FALSE(image->isTurning());
    parent.show();
    const int first = image->angle();
    clock->advance(50);
    EXPECT_NE(image->angle(), first);
    parent.hide(); // as the row's loading view is hidden when its cleaning ends
    EXPECT_FALSE(image->isTurning());
}

TEST(ProgressCreepTest, MovesWithinTheStepAndNeverBack)
{
    std::vector<float> shown;
    auto clock = std::make_shared<ManualClock>();
    ProgressCreep creep(
        clock, [&](float value) { shown.push_back(value); }, 5);
    creep.reach(20, 40);
    clock->advance(5 * 6);
    ASSERT_EQ(shown.size(), 7u);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]);
        EXPECT_LT(shown[i], 40.0f);
    }

    const float crept = creep.value();
    creep.reach(crept - 5, 60); // a report behind the shown value does not pull the bar back
    EXPECT_EQ(shown.back(), crept);

    creep.stop(100);
    EXPECT_FALSE(creep.isCreeping());
    clock->advance(50);
    EXPECT_EQ(shown.back(), 100.0f) << "no creep after a stop";
    creep.stop(0); // a new run starts from nothing
    EXPECT_EQ(creep.value(), 0.0f);
}

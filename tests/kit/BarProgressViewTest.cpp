/*
 * Checks the width BarProgressView gives its bar for a percentage value: that percent of the
 * view's width, full once the value goes past the last point, kept as a share when the view is
 * resized, and drawn as nothing when negative.
 */
#include "kit/BarProgressView.h"
#include "kit/ProgressBarFill.h"

#include <gtest/gtest.h>

TEST(BarProgressView, BarWidthTable)
{
    struct Case {
        int viewWidth;
        float value;
        float expected;
    };
    const Case cases[] = {
        {392, 0, 0},
        {392, 50, 196},
        {392, 99.8f, 392}, // 391.2 is past the last point: full
        {392, 99.7f, 390.824f},
        {392, 150, 392},
        {392, -10, -39.2f},
        {100, 33.3f, 33.3f},
    };
    // For a view 392 wide: 50 gives 196; 99.7 gives 390.824; 99.8 gives 391.2, which counts as
    // full; 150 stops at 392; -10 stays -39.2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        BarProgressView view;
        view.resize(c.viewWidth, 4);
        view.changeProgressValue(c.value);
        EXPECT_FLOAT_EQ(view.bar()->barWidth(), c.expected);
        EXPECT_EQ(view.bar()->height(), 4);
        EXPECT_LE(view.bar()->width(), c.viewWidth);
    }
}

TEST(BarProgressView, BarKeepsItsShareWhenTheViewWidens)
{
    BarProgressView view;
    view.resize(200, 4);
    view.changeProgressValue(25);
    view.show();
    view.resize(400, 6);
    EXPECT_FLOAT_EQ(view.bar()->barWidth(), 100);
    EXPECT_EQ(view.bar()->height(), 6);
}

TEST(BarProgressView, ANegativeBarDrawsNothing)
{
    BarProgressView view;
    view.resize(100, 4);
    view.changeProgressValue(-5);
    const QImage image = view.grab().toImage();
    // The track colour shows through where a negative bar would be.
    EXPECT_EQ(image.pixelColor(50, 2), QColor(230, 236, 241));
    view.changeProgressValue(100);
    EXPECT_NE(view.grab().toImage().pixelColor(50, 2), QColor(230, 236, 241));
}

/*
 * Tests the backlight reader and writer against display folders made in the scope's temporary
 * sysfs, and a brightness bus double that records every write. The `backlight` helper lays out one
 * display's `brightness` and `max_brightness` files. The tests then check which display is read,
 * the level each display is sent, and the lines logged for displays that fail. They also trace the
 * fraction-to-level rule of `Backlight::level` case by case, and the progress bar geometry of the
 * slider cell.
 */
#include "PanelDoubles.h"
#include "tray/Backlight.h"
#include "tray/CustomSliderCell.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

void backlight(const QString &sysfs, const QString &name, const char *brightness, const char *max)
{
    const QString dir = sysfs + "/class/backlight/" + name;
    QDir().mkpath(dir);
    const auto put = [&dir](const char *file, const char *text) {
        // A null text leaves the file out, so a display can be made that has no maximum and cannot
        // answer.
        if (!text)
            return;
        QFile f(dir + '/' + file);
        // ASSERT_TRUE returns only from the lambda, so a failed open records the failure and
        // `backlight` still goes on to the next file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put("brightness", brightness);
    put("max_brightness", max);
}

TEST(BacklightTest, ReadsTheFirstDisplayThatAnswersAndWritesThemAll)
{
    PanelScope scope;
    backlight(scope.sysfs(), "acpi_video0", "3", nullptr); // no maximum: it does not answer
    backlight(scope.sysfs(), "intel_backlight", "600\n", "1200\n");
    backlight(scope.sysfs(), "nv_backlight", "10", "20");
    const std::shared_ptr<Backlight> shared = scope.deps().backlight;
    const Backlight &light = *shared;

    // 600 of 1200 reads as 0.5. The log holds one line, for acpi_video0, so reading stops at
    // intel_backlight and nv_backlight is never asked.
    EXPECT_FLOAT_EQ(light.getBrightness(), 0.5f);
    const QString displays = scope.sysfs() + "/class/backlight";
    EXPECT_EQ(scope.log->lines(), QStringList{"failed to get brightness of display 0x0 (error 2): " + displays
                                              + "/acpi_video0: No such file or directory"});

    // Every display is written, not just the one that was read: 0.25 of 1200 gives 300 and 0.25 of
    // 20 gives 5. The bus refuses nv_backlight with 13, and acpi_video0 fails before the bus
    // because it has no maximum.
    scope.brightness->failing = "nv_backlight";
    light.setBrightness(0.25f);
    EXPECT_EQ(scope.brightness->sets, QStringList({"backlight intel_backlight 300", "backlight nv_backlight 5"}));
    // mid(1) skips the line logged by the read above.
    EXPECT_EQ(scope.log->lines().mid(1), QStringList({"Failed to set brightness of display 0x0 (error 2): " + displays
                                                          + "/acpi_video0: No such file or directory",
                                                      "Failed to set brightness of display 0x2 (error 13): " + displays
                                                          + "/nv_backlight: Permission denied"}));
}

TEST(BacklightTest, NoDisplayReadsMinusOne)
{
    PanelScope scope;
    EXPECT_EQ(scope.deps().backlight->getBrightness(), -1);
    EXPECT_EQ(scope.log->lines(), QStringList{"cannot get list of displays (error 2): " + scope.sysfs()
                                              + "/class/backlight: No such file or directory"});
    // Once the folder exists but is empty, there is no error to log, yet the reading is still -1
    // and a set has nothing to write.
    QDir().mkpath(scope.sysfs() + "/class/backlight");
    EXPECT_EQ(scope.deps().backlight->getBrightness(), -1);
    scope.deps().backlight->setBrightness(1);
    EXPECT_TRUE(scope.brightness->sets.isEmpty());
}

TEST(BacklightTest, NeverWritesALevelThatSwitchesTheBacklightOffAndRefusesNonsense)
{
    struct Case {
        double fraction;
        long max;
        std::optional<long> level;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Traced: 0 of 255 is below the floor of 2.55, which rounds up to 3; 0.011 of 255 is 2.805,
    // still under 3; 0.02 of 255 is 5.1, which gives 5; 0.5 of 255 is 127.5, which rounds to 128.
    // NaN, negative values, values above 1 and a maximum of 0 give no level.
    const Case cases[] = {
        {0, 255, 3},         // the slider's bottom and the "lowest" button: a hundredth, rounded up
        {0.001, 96000, 960}, // a fine-grained panel: a hundredth of it
        {0, 7, 1},           // a coarse one: the first level
        {0, 1, 1},           {0.5, 255, 128}, {1, 255, 255},    {0.011, 255, 3}, // still below the floor
        {0.02, 255, 5},      {nan, 255, {}},  {-0.01, 255, {}}, {-inf, 255, {}},
        {1.0001, 255, {}},   {inf, 255, {}},  {0.5, 0, {}}, // no levels at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " of " << c.max);
        EXPECT_EQ(Backlight::level(c.fraction, c.max), c.level);
    }

    PanelScope scope;
    backlight(scope.sysfs(), "intel_backlight", "600", "1200");
    const std::shared_ptr<Backlight> shared = scope.deps().backlight;
    const Backlight &light = *shared;
    // Each refused value logs one line, which is why three are expected below, and nothing reaches
    // the bus.
    for (float refused : {std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f})
        light.setBrightness(refused);
    EXPECT_TRUE(scope.brightness->sets.isEmpty());
    EXPECT_EQ(scope.log->lines().size(), 3);
    // 0 of 1200 is lifted to the floor, a hundredth of 1200, which is 12.
    light.setBrightness(0);
    EXPECT_EQ(scope.brightness->sets, QStringList{"backlight intel_backlight 12"});
}

TEST(CustomSliderCellTest, ProgressRisesFromTheBaseByTheValuesShare)
{
    const QRectF r(8, 0, 20, 85);
    struct Case {
        double value;
        QRectF rect;
    };
    // The bar keeps the rect's x and is 4 wide. Its height is the value's share of 85, and it
    // hangs from the base: 25 of 100 gives a height of 21.25 at y 63.75, which is 85 minus 21.25.
    for (const Case &c : {Case{100, {8, 0, 4, 85}}, Case{0, {8, 85, 4, 0}}, Case{25, {8, 63.75, 4, 21.25}}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CustomSliderCell::progressRect(r, c.value, 0, 100, 85), c.rect);
    }
    EXPECT_EQ(CustomSliderCell::progressRect(r, 0.5, 0, 1, 85), QRectF(8, 42.5, 4, 42.5));
}

} // namespace

/*
 * Checks SystemFacts against the system-version double that ServicesScope provides, and against
 * the real Linux one. The number is major × 100 + minor, with the bug-fix part ignored, and each
 * lookup is logged. A failed query gives 10.0.0, or 1000, and logs the error code.
 */
#include "shared/SystemFacts.h"
#include "platform/SystemVersion.h"
#include "support/Doubles.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemVersionTest, NumberIsMajorTimesHundredPlusMinor)
{
    struct Case {
        uint32_t major, minor, bugFix;
        int32_t expected;
    };
    // 10.9.5 gives 1009 and 13.0.0 gives 1300; the bug-fix part never counts.
    const Case cases[] = {{10, 9, 5, 1009}, {10, 10, 0, 1010}, {10, 14, 6, 1014}, {10, 15, 0, 1015}, {13, 0, 0, 1300}};
    for (const Case &c : cases) {
        // A fresh scope per case keeps each case's log line separate.
        ServicesScope scope;
        scope.systemVersion->numbers = {c.major, c.minor, c.bugFix};
        EXPECT_EQ(SystemFacts::versionNumber(*scope.systemVersion), c.expected) << c.major << '.' << c.minor;
        EXPECT_TRUE(scope.log->lines().contains("verSion----------" + QString::number(c.expected)));
    }
}

TEST(SystemVersionTest, FailingQueryGivesTenZero)
{
    ServicesScope scope;
    scope.systemVersion->error = -5550;
    // Preset to 1 so the test shows that a failure overwrites all three.
    uint32_t major = 1, minor = 1, bugFix = 1;
    SystemFacts::version(*scope.systemVersion, &major, &minor, &bugFix);
    EXPECT_EQ(major, 10u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(bugFix, 0u);
    EXPECT_EQ(SystemFacts::versionNumber(*scope.systemVersion), 1000);
    EXPECT_TRUE(scope.log->lines().contains("Unable to obtain system version: -5550"));
    // Null places must be skipped, not written.
    SystemFacts::version(*scope.systemVersion, nullptr, &minor, nullptr); // absent places are skipped
}

TEST(SystemVersionTest, LinuxReportsThirteen)
{
    ServicesScope scope;
    platform::LinuxSystemVersion system;
    EXPECT_EQ(SystemFacts::versionNumber(system), 1300);
}

} // namespace

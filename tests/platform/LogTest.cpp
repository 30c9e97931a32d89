#include "platform/Log.h"
#include "support/Doubles.h"

#include <gtest/gtest.h>

TEST(Log, OutsideAScopeLinesAreRecordedNotSentToTheSystemLog)
{
    platform::log("a line from a test");
    platform::logDebug("a debug line from a test");
    EXPECT_TRUE(TestDefaults::log()->lines().contains("a line from a test"));
    EXPECT_TRUE(TestDefaults::log()->debugLines().contains("a debug line from a test"));

    ServicesScope scope;
    platform::log("inside a scope");
    EXPECT_EQ(scope.log->lines(), QStringList{"inside a scope"});
    EXPECT_FALSE(TestDefaults::log()->lines().contains("inside a scope"));
}

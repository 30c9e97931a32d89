/*
 * Checks that log lines outside a ServicesScope land in the recorder behind TestDefaults::log(),
 * while lines inside a scope land only in that scope's own log. It also checks that failureLine
 * spells a failure as the errno's text and number, or as the source's own words, followed by where
 * it was met.
 */
#include "platform/Log.h"
#include "support/Doubles.h"

#include <gtest/gtest.h>

#include <cerrno>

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

TEST(Log, AFailureLineGivesTheErrnoOrTheSourcesOwnWordsAndWhereItWasMet)
{
    const platform::PathError denied{EACCES, "/home/u/a"};
    const platform::PathError refused{0, "org.freedesktop.ScreenSaver", "No such service"};
    EXPECT_TRUE(denied);
    EXPECT_TRUE(refused);
    // A PathError built with nothing converts to false, while refused, with a zero errno but its
    // own words, still converts to true.
    EXPECT_FALSE(platform::PathError{});
    EXPECT_EQ(platform::failureLine("Remove", denied),
              QString("Remove: %1 (%2) /home/u/a").arg(platform::errnoText(EACCES)).arg(EACCES));
    EXPECT_EQ(platform::failureLine("Start", refused), "Start: No such service org.freedesktop.ScreenSaver");
}

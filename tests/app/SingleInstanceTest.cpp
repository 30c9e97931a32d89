/*
 * Tests SingleInstance over a local socket path inside a temporary folder. One instance listens,
 * and a second one asks it to toggle; the first reports the request through toggleRequested. A
 * file left behind at the socket path must not stop a new instance from listening.
 */
#include "app/SingleInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, SecondLaunchAsksTheFirstToToggle)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("pumicor.socket");
    SingleInstance first(socket);
    // Before listen there is nothing to answer, so asking fails within its limit.
    EXPECT_FALSE(first.askRunningToToggle(500)); // nobody running yet
    ASSERT_TRUE(first.listen());
    QSignalSpy toggles(&first, &SingleInstance::toggleRequested);

    SingleInstance second(socket);
    EXPECT_TRUE(second.askRunningToToggle(2000));
    // The request arrives through the event loop, so the spy waits for the signal instead of
    // reading it at once.
    EXPECT_TRUE(toggles.wait(2000));
    EXPECT_EQ(toggles.count(), 1);
}

TEST(SingleInstanceTest, SocketLeftByACrashedRunIsReplaced)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("pumicor.socket");
    {
        // An ordinary file sits at the socket path with nothing listening on it; asking still
        // fails and listen still succeeds.
        QFile stale(socket);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(socket);
    EXPECT_FALSE(instance.askRunningToToggle(500));
    EXPECT_TRUE(instance.listen());
}

} // namespace

#include "support/Doubles.h"

#include "platform/DesktopServices.h"
#include "platform/Services.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test program gets an application object on the offscreen platform, so widget and
// engine tests alike can use timers, events and the main thread.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The real desktop services; TestDefaults replaces the workspace, and on the offscreen
    // platform the compositor and the window list find no X server.
    platform::addDesktopServices(platform::services());
    // Whatever a test forgets to inject, the machine stays untouched.
    TestDefaults defaults;
    ::testing::InitGoogleTest(&argc, argv);
    // A death test starts the program afresh instead of forking a process that has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}

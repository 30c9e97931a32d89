#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program gets an application object on the offscreen platform, so widget and
// engine tests alike can use timers, events and the main thread.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a test forgets to inject, the user's own settings stay untouched.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

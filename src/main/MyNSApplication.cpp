/*
 * Names the application, sets its version and desktop file name, uses the bundle's pumicor.svg as
 * the window icon and installs the key-equivalent filter.
 */
#include "main/MyNSApplication.h"

#include "main/KeyEquivalentFilter.h"
#include "platform/Bundle.h"

#include <QIcon>

MyNSApplication::MyNSApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName("pumicor");
    setApplicationDisplayName("Pumicor");
    setApplicationVersion(QStringLiteral(PUMICOR_VERSION));
    setDesktopFileName("pumicor");
    setWindowIcon(QIcon(platform::Bundle::resourcesDir() + "/images/pumicor.svg"));
    // The filter's parent is the application, which deletes it.
    installEventFilter(new KeyEquivalentFilter(this));
}

/*
 * Sets the program's names, build version and window icon, then installs a key filter on the
 * application object, which lets it see events sent to every object.
 */
#include "app/PumicorApplication.h"

#include "app/KeyEquivalentFilter.h"
#include "platform/Bundle.h"

#include <QIcon>

PumicorApplication::PumicorApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName("pumicor");
    setApplicationDisplayName("Pumicor");
    setApplicationVersion(QStringLiteral(PUMICOR_VERSION));
    setDesktopFileName("pumicor");
    setWindowIcon(QIcon(platform::Bundle::resourcesDir() + "/images/pumicor.svg"));
    installEventFilter(new KeyEquivalentFilter(this));
}

/*
 * Fills the defaults from the platform services: the folder roots, the current desktops, the
 * system PackageKit bus, and the shared catalog, mounts and clock. The fixed paths and program
 * names keep their declared values.
 */
#include "uninstaller/UninstallerDeps.h"

#include "platform/DesktopEntry.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "uninstaller/PackageKitBus.h"

UninstallerDeps::UninstallerDeps()
{
    const platform::StandardFolders::Roots &roots = platform::services().folders->roots();
    home = roots.home;
    configHome = roots.configHome;
    stateHome = roots.stateHome;
    dataHome = roots.dataHome;
    cacheHome = roots.cacheHome;
    downloadDir = roots.downloadDir;
    dataDirs = roots.dataDirs;
    programFolders = roots.programFolders;
    desktops = platform::DesktopEntry::currentDesktops();
    packageKit = PackageKitBus::system();
    catalog = platform::services().catalog;
    mounts = platform::services().mounts;
    clock = platform::services().clock;
}

/*
 * Builds the Linux set of platform services (log, catalog, file reading, folders, mounts,
 * elevation, clock, settings and the rest) and hands out one shared instance. The first call to
 * services() creates it; every later call returns the same object.
 */
#include "platform/Services.h"

#include "platform/Bundle.h"
#include "platform/Catalog.h"
#include "platform/Clock.h"
#include "platform/ConfigDir.h"
#include "platform/Elevation.h"
#include "platform/FileReader.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/SettingsList.h"
#include "platform/StandardFolders.h"
#include "platform/SystemVersion.h"
#include "platform/UserDefaults.h"

namespace platform {

// Each service is created with make_shared, so every holder shares ownership of one
// implementation.
static Services makeLinuxServices()
{
    Services s;
    s.log = std::make_shared<SystemLog>();
    s.catalog = std::make_shared<LinuxCatalog>();
    s.fileReader = std::make_shared<LinuxFileReader>();
    s.folders = std::make_shared<StandardFolders>(StandardFolders::forCurrentUser());
    s.mounts = std::make_shared<LinuxMountTable>();
    s.elevation = std::make_shared<PkexecElevation>();
    s.systemVersion = std::make_shared<LinuxSystemVersion>();
    s.clock = std::make_shared<QtClock>();
    s.bundle = std::make_shared<LinuxBundle>();
    s.configDir = std::make_shared<LinuxConfigDir>();
    s.defaults = std::make_shared<LinuxUserDefaults>();
    s.settings = std::make_shared<LinuxSettingsList>();
    return s;
}

Services &services()
{
    // A function-local static is initialized once, even across threads. The object is allocated
    // with new and never deleted, so it is never destroyed and stays usable during static
    // destruction.
    static Services *instance = new Services(makeLinuxServices());
    return *instance;
}

} // namespace platform

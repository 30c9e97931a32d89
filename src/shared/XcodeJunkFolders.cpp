/*
 * Builds six fixed paths below the home folder that StandardFolders reports, covering the
 * developer tools' derived data, archives, products, simulator devices and device support.
 */
#include "shared/XcodeJunkFolders.h"

#include "platform/StandardFolders.h"

std::vector<std::string> XcodeJunkFolders::getXcodeJunks(const platform::StandardFolders &folders)
{
    const std::string &home = folders.roots().home;
    return {
        home + "/Library/Developer/Xcode/DerivedData",       home + "/Library/Developer/Xcode/Archives",
        home + "/Library/Developer/Xcode/Products/",         home + "/Library/Developer/CoreSimulator/Devices/",
        home + "/Library/Developer/Xcode/iOS DeviceSupport", home + "/Library/Developer/XCPGDevices/",
    };
}

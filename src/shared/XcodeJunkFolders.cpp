#include "shared/XcodeJunkFolders.h"

#include "platform/Services.h"
#include "platform/StandardFolders.h"

std::vector<std::string> XcodeJunkFolders::getXcodeJunks()
{
    const std::string home = platform::services().folders->userHomeInUsersFolder();
    return {
        home + "/Library/Developer/Xcode/DerivedData",       home + "/Library/Developer/Xcode/Archives",
        home + "/Library/Developer/Xcode/Products/",         home + "/Library/Developer/CoreSimulator/Devices/",
        home + "/Library/Developer/Xcode/iOS DeviceSupport", home + "/Library/Developer/XCPGDevices/",
    };
}

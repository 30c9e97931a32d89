#pragma once

#include <string>
#include <vector>

namespace platform {
class StandardFolders;
}

// The developer tools' build products, archives and simulator folders in the user's home, as
// `folders` places it.
class XcodeJunkFolders {
public:
    XcodeJunkFolders() = delete;
    // Six folders, whether they exist or not.
    static std::vector<std::string> getXcodeJunks(const platform::StandardFolders &folders);
};

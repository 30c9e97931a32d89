#pragma once

#include <string>
#include <vector>

// The developer tools' build products, archives and simulator folders in the user's home.
class XcodeJunkFolders {
public:
    XcodeJunkFolders() = delete;
    // Six folders, whether they exist or not.
    static std::vector<std::string> getXcodeJunks();
};

#pragma once

#include <string>

// Which profile folder a Firefox installation uses, as its profiles.ini says: the default of
// an [Install…] section, else the [Profile…] marked Default=1, else the only profile. Without
// a profiles.ini (or one that names none of these) the folder's entries are looked at by name.
struct FirefoxProfile {
    std::string path;     // the profile folder; empty when there is none
    std::string relative; // its path below the profiles folder; empty for an absolute one

    // `folder` holds profiles.ini and ends with "/". The file is read only when it is a
    // regular file; a path that climbs out with ".." names no profile.
    static FirefoxProfile in(const std::string &folder);
    // The folder of this profile's local files (its caches) below `cacheFolder` (ending "/"):
    // the same relative path there, or the profile itself when it is absolute.
    std::string localFolder(const std::string &cacheFolder) const;
};

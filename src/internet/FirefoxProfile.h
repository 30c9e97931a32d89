#pragma once

#include <QString>

#include <string>
#include <vector>

// Which profile folder a Firefox installation uses, as its profiles.ini says: the default of
// the installation's own [Install<hash>] section, else the [Profile…] marked Default=1, else
// the only profile. A rule whose folder is missing falls through to the next, but a profile
// that another installation's section names as its default is never taken by the last two.
// Without a profiles.ini that names a profile the folder's entries are looked at by name.
struct FirefoxProfile {
    std::string path;     // the profile folder; empty when there is none
    std::string relative; // its path below the profiles folder; empty for an absolute one

    struct Installation {
        QString hash; // of its program's folder (InstallHash); empty when unknown
        // The profiles folder is the installation's own (a Snap's or a Flatpak's): its one
        // [Install…] section is the installation's whatever the hash.
        bool ownsFolder = false;
    };

    // `folder` holds profiles.ini and ends with "/". The file is read only when it is a
    // regular file. The path comes as profiles.ini spells it: whether it may be cleaned
    // (below the home, no link, no "..") is the caller's to prove.
    static FirefoxProfile in(const std::string &folder, const Installation &installation);
    // Every profile folder profiles.ini names, whoever's: a running browser may hold any.
    static std::vector<std::string> listed(const std::string &folder);
    // The folder of this profile's local files (its caches) below `cacheFolder` (ending "/"):
    // the same relative path there, or the profile itself when it is absolute.
    std::string localFolder(const std::string &cacheFolder) const;
};

#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class PackageKitBus;

namespace platform {
class Catalog;
class Clock;
class MountTable;
} // namespace platform

// Where the Uninstaller looks and what it talks to: the XDG folders of the user, the data
// folders, the package databases and the programs of Flatpak and Snap, the catalog and mounts
// its listings read, and the clock of its windows. By default those of the services and this
// machine; tests put a fixture in its place.
struct UninstallerDeps {
    UninstallerDeps();

    std::string home;
    std::string configHome; // $XDG_CONFIG_HOME
    std::string dataHome;   // $XDG_DATA_HOME
    std::string cacheHome;  // $XDG_CACHE_HOME
    std::string stateHome;  // $XDG_STATE_HOME
    std::string downloadDir;
    std::vector<std::string> dataDirs;       // $XDG_DATA_DIRS
    std::vector<std::string> programFolders; // $PATH, where an Exec line's program is looked up
    std::string dpkgRoot = "/";              // the dpkg database is <root>/var/lib/dpkg
    std::string flatpakSystem = "/var/lib/flatpak";
    std::string snapDesktopFolder = "/var/lib/snapd/desktop/applications";
    std::string snapFolder = "/var/lib/snapd/snaps"; // <name>_<revision>.snap
    QStringList desktops;                            // $XDG_CURRENT_DESKTOP
    QString flatpakProgram = QStringLiteral("flatpak");
    QString snapProgram = QStringLiteral("snap");
    std::shared_ptr<PackageKitBus> packageKit;
    std::shared_ptr<platform::Catalog> catalog;
    std::shared_ptr<platform::MountTable> mounts;
    std::shared_ptr<platform::Clock> clock;

    // $XDG_DATA_HOME/flatpak, the user's Flatpak installation.
    std::string flatpakUser() const { return dataHome + "/flatpak"; }
};

#pragma once

#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallerDeps.h"

#include <atomic>
#include <functional>

namespace platform {
class PackageDatabase;
}

// The applications of the menu, one per desktop-file id as the data folders give them
// (the user's first): entries of Type Application, not Hidden, not NoDisplay and shown in
// this desktop, each with what owns it. A package's entry is listed unless the package is the
// system's own; Flatpak's and Snap's entries by the installation that exported them; an entry
// of the user's own folder when its program is an AppImage or another program in the home.
// Anything else (a launcher for a web page, a menu editor's copy) is not an application the
// Uninstaller can remove and is left out, as is an entry that is not valid UTF-8 (logged).
class DesktopApplications {
public:
    using Found = std::function<void(AppItem item)>;

    DesktopApplications() = delete;

    static void list(const UninstallerDeps &context, const platform::PackageDatabase &packages, const Found &found,
                     const std::atomic<bool> *stop = nullptr);
};

#pragma once

#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallerDeps.h"

#include <atomic>
#include <functional>

namespace platform {
class PackageDatabase;
}
class NameClaims;

// The applications of the menu, one per desktop-file id as the data folders give them
// (the user's first): entries of Type Application, not Hidden, not NoDisplay and shown in
// this desktop, each with what owns it. A package's entry is listed unless the package is the
// system's own; Flatpak's and Snap's entries by the installation that exported them; a menu
// editor's copy in the user's folder as the application it copies, the copy one more of its
// files; any other entry of the user's folder as a local application, with its program when
// the Exec line proves which file that is and the file is a regular file in the home. An entry
// that is not valid UTF-8 is left out (logged). Every entry read, listed or not, claims its id
// and icon in `claims`, as every installed package claims its names.
class DesktopApplications {
public:
    using Found = std::function<void(AppItem item)>;

    DesktopApplications() = delete;

    static void list(const UninstallerDeps &context, const platform::PackageDatabase &packages, NameClaims &claims,
                     const Found &found, const std::atomic<bool> *stop = nullptr);
};

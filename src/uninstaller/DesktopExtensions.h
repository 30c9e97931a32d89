#pragma once

#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallerDeps.h"

#include <functional>

// What stands for widgets and plug-ins on a Linux desktop: the desktop extensions the user
// installed (GNOME Shell extensions, Plasma widgets, Cinnamon applets and desklets, one folder
// each) and the entries of the user's browser plug-in folder. Links are listed as links.
class DesktopExtensions {
public:
    using Found = std::function<void(AppItem item)>;

    DesktopExtensions() = delete;

    static void widgets(const UninstallerDeps &context, const Found &found);
    static void plugins(const UninstallerDeps &context, const Found &found);
};

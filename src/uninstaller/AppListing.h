#pragma once

#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallerDeps.h"

#include <atomic>
#include <functional>
#include <string>

// Lists the `.app` application bundles below one folder, to any depth and in the order the
// folders give their entries. The folder itself may be a link; below it no link is followed
// and no pseudo file system entered; a bundle is not entered. Unreadable folders give nothing.
class AppListing {
public:
    using Found = std::function<void(AppItem item)>;

    AppListing() = delete;

    // Bundles without the system's own (an identifier beginning "com.apple."), read through the
    // context's catalog and mounts.
    static void applicationsInPath(const UninstallerDeps &context, const std::string &folder, const Found &found,
                                   const std::atomic<bool> *stop = nullptr);
};

#pragma once

#include "uninstaller/UninstallItem.h"

#include <atomic>
#include <functional>
#include <string>

// Lists the applications, widgets and plug-ins below one folder, to any depth and in the order
// the folders give their entries. Folders are entered through links, each folder once (a link
// cycle ends the walk there); a found item is not entered. Unreadable folders give nothing.
class AppListing {
public:
    using Found = std::function<void(AppItem item)>;

    AppListing() = delete;

    // `.app` bundles and application desktop entries, without the system's own: an identifier
    // beginning "com.apple.", or an entry in a folder the package manager fills.
    static void applicationsInPath(const std::string &folder, const Found &found, const std::atomic<bool> *stop = nullptr);
    // Entries ending ".wdgt", files or folders.
    static void widgetsInPath(const std::string &folder, const Found &found, const std::atomic<bool> *stop = nullptr);
    // Entries with a plug-in's extension (".plugin", ".qlgenerator" and the like, also ".app").
    static void pluginsInPath(const std::string &folder, const Found &found, const std::atomic<bool> *stop = nullptr);

    // Whether the package manager fills that applications folder: the system's data folder,
    // flatpak's and snap's exports.
    static bool isPackageManaged(const std::string &folder);
};

#pragma once

#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallerDeps.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class PackageDatabase;
struct RemovalRoot;
} // namespace platform
class NameClaims;

// What an application bundle says about itself in its "Contents/Info.plist"; empty texts where
// it says nothing.
struct BundleInfo {
    QString identifier; // CFBundleIdentifier
    QString version;    // CFBundleShortVersionString
    QString name;       // CFBundleName
    QString executable; // CFBundleExecutable

    static BundleInfo read(const std::string &path);
};

// Builds the Uninstaller's items and finds an application's related files.
class RelatedAppFilesScanner {
public:
    RelatedAppFilesScanner() = delete;

    // An item for an application bundle, unsized ("0KB"). `root`, when given, is the folder
    // that holds the path as a listing opened it; else that folder is opened now.
    static AppItem constructItem(const std::string &path, std::shared_ptr<const platform::RemovalRoot> root = {});
    // An item for a file or folder that belongs to an application: `relative` below `root`,
    // reached as a removal reaches it (no link, no "..", no other mount), sized at once through
    // the context's catalog and mounts and named by its path relative to the context's home.
    // Nothing when it cannot be reached so.
    static AppItem fileItem(const std::string &root, const std::string &relative, const UninstallerDeps &context);
    // The size text of the path's total size, no link followed.
    static QString getFileSizeItem(const std::string &path, platform::Catalog &catalog,
                                   const platform::MountTable &mounts);

    // A sized copy of the listed item first (removed only if it is still what the listing
    // saw), then the files that make up the application (an AppImage or a program in the home,
    // a menu editor's copy of its entry), then what its own names prove its own: entries of
    // the XDG config, data, cache and state folders whose names equal one of its words (case
    // aside), a Flatpak's or Snap's data folder, its icons in the user's icon folders by the
    // entry's exact icon name, its package's .deb files or the AppImage's downloads in
    // Downloads. Never a shared folder, nothing a package owns, no name or icon that someone
    // else claims.
    static std::vector<AppItem> relatedFilesToApplicationAtPath(const UninstallItem &application,
                                                                const UninstallerDeps &context,
                                                                const platform::PackageDatabase &packages,
                                                                const NameClaims &claims);
};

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
    // An item for a file or folder that belongs to an application, sized at once through the
    // context's catalog and mounts and named by its path relative to the context's home.
    static AppItem fileItem(const std::string &path, const UninstallerDeps &context);
    // The size text of the path's total size, no link followed.
    static QString getFileSizeItem(const std::string &path, platform::Catalog &catalog,
                                   const platform::MountTable &mounts);

    // A sized copy of the listed item first (removed only if it is still what the listing
    // saw), then the files that make up the application (an AppImage or a program in the home,
    // its icons), then its own files in the XDG folders, Flatpak's and Snap's data folders and
    // the installers in Downloads: entries whose names equal one of the application's words or
    // begin with one followed by a separator. Never a shared XDG folder, nothing a package
    // owns, nothing whose name a word of another listed application (`others`) also matches.
    static std::vector<AppItem> relatedFilesToApplicationAtPath(const UninstallItem &application,
                                                                const UninstallerDeps &context,
                                                                const platform::PackageDatabase &packages,
                                                                const std::vector<QStringList> &others);

    // The name equals a word or begins with one followed by "-", "_", "." or a blank; case
    // ignored (the words are lower-case).
    static bool nameMatches(const QString &name, const QStringList &words);
};

#pragma once

#include "uninstaller/UninstallItem.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace platform {
struct RemovalRoot;
}

// What an application, widget or plug-in says about itself: a bundle's "Contents/Info.plist"
// or a desktop entry. Empty texts where it says nothing.
struct BundleInfo {
    QString identifier; // CFBundleIdentifier; a desktop entry's file id without ".desktop"
    QString version;    // CFBundleShortVersionString
    QString name;       // CFBundleName; a desktop entry's untranslated Name
    QString executable; // CFBundleExecutable; the program of a desktop entry's Exec
    QString icon;       // a desktop entry's Icon
    bool isDesktopEntry = false;

    static BundleInfo read(const std::string &path);
    // Whether a desktop entry describes an application that is not hidden.
    static bool isApplicationEntry(const std::string &path);
};

// Builds the Uninstaller's items and finds an application's related files.
class RelatedAppFilesScanner {
public:
    RelatedAppFilesScanner() = delete;

    // An item for the path, unsized ("0KB"). `root`, when given, is the folder that holds
    // the path as a listing opened it; else that folder is opened now.
    static AppItem constructItem(const std::string &path, std::shared_ptr<const platform::RemovalRoot> root = {});
    // The same, sized at once.
    static AppItem aConstructItem(const std::string &path, std::shared_ptr<const platform::RemovalRoot> root = {});
    // The size text of the path's total size, no link followed.
    static QString getFileSizeItem(const std::string &path);

    // A sized copy of the listed item first (removed only if it is still what the listing
    // saw), then the entries of the related folders whose names begin with the application's
    // name or identifier, each path once, all sized.
    static std::vector<AppItem> relatedFilesToApplicationAtPath(const UninstallItem &application);
};

// Appends a sized item for each entry of `folder` whose name begins with `pattern`, or with
// `pattern` without its blanks, case ignored. A pattern shorter than three characters matches
// nothing. Paths already in `list` are not added again.
void AddPathIfExists(std::vector<AppItem> &list, const std::string &folder, const QString &pattern);

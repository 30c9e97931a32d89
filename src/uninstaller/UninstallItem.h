#pragma once

#include "platform/ItemRemover.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One application, widget, plug-in or related file as the Uninstaller lists it. Lists hold
// shared pointers and compare items by pointer: the ticked lists hold the very objects of the
// type lists. Made on any thread; once handed to the main thread only the main thread changes it.
class UninstallItem {
public:
    // What owns the item and so how it is removed: an application through its package
    // manager, or files and folders through the removal core.
    enum class Source { File, Bundle, Package, Flatpak, Snap, AppImage, Local, Widget, Plugin };

    UninstallItem();

    // The word the list shows for the source ("Debian package", "Flatpak", ...); empty for files.
    static QString sourceText(Source source);
    // Removed by a package manager rather than as files.
    bool isManaged() const { return source == Source::Package || source == Source::Flatpak || source == Source::Snap; }

    // The icon: a theme icon name or an icon file of a desktop entry; empty for the icon the
    // desktop gives the path itself. Workers carry names, the page makes the image.
    QString image;
    QString name;
    std::string path;
    QString bundleID;
    bool isSystemApp = false;
    QString bundleVersion;
    QDateTime date;
    QString isSystemAppStr;
    QString size;
    bool bIsGetSize = false;

    Source source = Source::File;
    // The package, the Flatpak application id or the Snap the application belongs to.
    QString sourceName;
    // The Flatpak ref ("app/<id>/<arch>/<branch>") and whether it is the user's installation.
    QString flatpakRef;
    bool flatpakUser = false;
    // What the application's own files are named after, lower-cased: its id, the id's last
    // component, its program, its window class and its source name.
    QStringList matchWords;
    // Files that make up the application besides the entry: an AppImage or a program in the
    // home, its icons.
    std::vector<std::string> ownFiles;
    // What the size column measures; the path when empty.
    std::string sizePath;

    // Where the item was when it was listed: the folder that held it and who it was. A removal
    // refuses an item that is not there any more as it was seen.
    std::shared_ptr<const platform::RemovalRoot> root;
    std::optional<platform::ItemIdentity> identity;
};

using AppItem = std::shared_ptr<UninstallItem>;

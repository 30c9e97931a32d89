#pragma once

#include "platform/ItemRemover.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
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
    // Who owns the application, as NameClaims knows owners ("package:<name>", "flatpak:<id>",
    // "snap:<name>", "entry:<path>", "bundle:<path>"): entries of one owner are one application.
    QString owner;
    // The exact names (lower-case) its own files in the user's folders may carry: its ids, its
    // package's name and its own programs' file names.
    QStringList matchWords;
    // A file of the application besides the item itself, found below a folder the Uninstaller
    // trusts (the home, the user's applications folder): removed as that folder and the path
    // below it, never as a path text to resolve.
    struct OwnFile {
        std::string root;
        std::string relative;
    };
    // An AppImage or a program in the home, a menu editor's copy of a package's entry.
    std::vector<OwnFile> ownFiles;
    // What the size column measures; the path when empty.
    std::string sizePath;
    // The size when it is known without a walk (a package's installed size, a Snap's files).
    std::optional<uint64_t> knownBytes;

    // Where the item was when it was listed: the folder that held it and who it was. A removal
    // refuses an item that is not there any more as it was seen.
    std::shared_ptr<const platform::RemovalRoot> root;
    std::optional<platform::ItemIdentity> identity;
};

using AppItem = std::shared_ptr<UninstallItem>;

/*
 * Gathers, for one application in the Uninstaller's list, the application's own row and the files
 * it leaves in the user's folders. relatedFilesToApplicationAtPath starts with a copy of the
 * application, then adds its own files. It then adds the entries of the XDG config, data, cache
 * and state folders named by its match words, its Flatpak or Snap folder, its icons and its
 * installers in Downloads. Group builds each row through fileItem and keeps one per path.
 * NameClaims and the package database hold back any name someone else could own. constructItem
 * builds a bundle row from its Info.plist.
 */
#include "uninstaller/RelatedAppFilesScanner.h"

#include "platform/Catalog.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/FileRef.h"
#include "platform/FolderWalk.h"
#include "platform/ItemRemover.h"
#include "platform/OpenBelow.h"
#include "platform/PackageDatabase.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListLimits.h"
#include "platform/RegularFile.h"
#include "shared/ItemSize.h"
#include "shared/SizeText.h"
#include "uninstaller/ListedIdentity.h"
#include "uninstaller/NameClaims.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// What the XDG folders hold for every application and the desktop itself, and the folders of
// programs every user has: never one application's own, whatever its name.
const char *const sharedNames[] = {"applications",
                                   "icons",
                                   "fonts",
                                   "mime",
                                   "themes",
                                   "keyrings",
                                   "trash",
                                   "flatpak",
                                   "autostart",
                                   "systemd",
                                   "dbus-1",
                                   "gnome-shell",
                                   "recently-used.xbel",
                                   "user-dirs.dirs",
                                   "user-dirs.locale",
                                   "mimeapps.list",
                                   "menus",
                                   "desktop-directories",
                                   "sounds",
                                   "backgrounds",
                                   "fontconfig",
                                   "gtk-2.0",
                                   "gtk-3.0",
                                   "gtk-4.0",
                                   "dconf",
                                   "pulse",
                                   "pki",
                                   "thumbnails",
                                   "xdg-desktop-portal",
                                   "plasma",
                                   "cinnamon",
                                   "kservices5",
                                   "kxmlgui5",
                                   "color-schemes",
                                   "environment.d",
                                   "session",
                                   "sessions",
                                   "gvfs-metadata",
                                   "ibus",
                                   "tracker3",
                                   "nautilus-python",
                                   "snap",
                                   "git",
                                   "ssh",
                                   "gnupg",
                                   "pumicor"};

// Each is appended to the entry's icon name and compared exactly, case included.
const char *const iconEndings[] = {".png", ".svg", ".svgz", ".xpm"};

std::string lastComponent(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b" gives "a", "/a" gives "/" and "a" gives ".".
std::string parentOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives nullptr when the parent folder cannot be opened.
std::shared_ptr<const platform::RemovalRoot> openParent(const std::string &path)
{
    if (auto root = platform::RemovalRoot::open(parentOf(path)))
        return std::make_shared<const platform::RemovalRoot>(std::move(*root));
    return nullptr;
}

// Name shown for a bundle: its file name without the extension.
QString displayName(const std::string &path)
{
    const QString file = platform::displayPath(lastComponent(path));
    const qsizetype dot = file.lastIndexOf('.');
    // dot > 0 keeps a leading-dot name whole: ".config" stays ".config", and "Tool.app" becomes
    // "Tool".
    return dot > 0 ? file.left(dot) : file;
}

void addWord(QStringList &words, const QString &word)
{
    // Words are stored trimmed and lowercased. Empty words and repeats are dropped.
    const QString lower = word.trimmed().toLower();
    if (!lower.isEmpty() && !words.contains(lower))
        words.push_back(lower);
}

std::vector<std::string> namesIn(platform::Catalog &catalog, const std::string &folder)
{
    std::vector<std::string> names;
    auto open = catalog.open(folder, true);
    if (!open)
        return names;
    std::vector<platform::Catalog::Entry> batch;
    while (open->read(batch, 64) > 0) {
        for (platform::Catalog::Entry &entry : batch)
            names.push_back(std::move(entry.name));
        batch.clear();
    }
    // Sorted so that rows appear in byte order of the names, whatever order the catalog returned.
    std::sort(names.begin(), names.end());
    return names;
}

// Compares exactly, so the caller must pass the name already lowercased.
bool isShared(const QString &lowerName)
{
    return std::any_of(std::begin(sharedNames), std::end(sharedNames),
                       [&](const char *name) { return lowerName == QLatin1String(name); });
}

// An AppImage's name without its version and machine: "Tool-1.0-x86_64.AppImage" is "Tool";
// empty for a file that is not an AppImage.
QString appImageName(const QString &fileName)
{
    static const QLatin1String ending(".AppImage");
    // A bare ".AppImage" gives empty. The scan starts at 1 so a leading separator never cuts the
    // name to nothing: "My-App-3-x.AppImage" skips "-A" and cuts at "-3", giving "My-App".
    if (!fileName.endsWith(ending, Qt::CaseInsensitive) || fileName.size() == ending.size())
        return {};
    const QString stem = fileName.left(fileName.size() - ending.size());
    for (qsizetype i = 1; i + 1 < stem.size(); ++i)
        if ((stem[i] == '-' || stem[i] == '_') && stem[i + 1].isDigit())
            return stem.left(i);
    return stem;
}

// Collects the group: each item once, reached from its root the way a removal reaches it,
// sized and named relative to the home.
class Group {
public:
    Group(std::vector<AppItem> &list, const UninstallerDeps &context) : list_(list), context_(context) {}

    // fileItem gives null for anything it cannot reach safely, and that is skipped. The first item
    // for a path is kept, in the order added.
    void add(const std::string &root, const std::string &relative)
    {
        AppItem item = RelatedAppFilesScanner::fileItem(root, relative, context_);
        if (item
            && std::none_of(list_.begin(), list_.end(), [&](const AppItem &had) { return had->path == item->path; }))
            list_.push_back(std::move(item));
    }

private:
    std::vector<AppItem> &list_;
    const UninstallerDeps &context_;
};

// The user's icons of exactly the entry's icon name, in every theme and size: only when the
// name is a name, not a path, and nobody else names that icon.
void addIcons(Group &group, const UninstallItem &application, const UninstallerDeps &context, const NameClaims &claims)
{
    const QString icon = application.image;
    // A value containing '/' is a file path, not a theme icon name, so no search is made.
    if (icon.isEmpty() || icon.contains('/') || claims.iconClaimedByOther(icon, application.owner))
        return;
    const std::string icons = context.dataHome + "/icons";
    auto top = context.catalog->open(icons, false);
    if (!top)
        return;
    // The walk descends into every theme and size. A path such as dataHome +
    // "/icons/hicolor/48x48/apps/x.png" is added as "icons/hicolor/48x48/apps/x.png" below
    // dataHome.
    platform::FolderWalk walk(std::move(top), icons);
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (!entry.isRegular())
            continue;
        const QString name = platform::displayPath(entry.name);
        if (std::any_of(std::begin(iconEndings), std::end(iconEndings),
                        [&](const char *ending) { return name == icon + QLatin1String(ending); }))
            group.add(context.dataHome, walk.path().substr(context.dataHome.size() + 1));
    }
}

} // namespace

BundleInfo BundleInfo::read(const std::string &path)
{
    BundleInfo info;
    const std::optional<QByteArray> data =
        platform::readRegularFile(path + "/Contents/Info.plist", platform::PropertyListLimits::maxBytes);
    // A missing or unreadable Info.plist gives an empty map, so every field is empty.
    const QVariantMap plist = data ? platform::PropertyList::fromData(*data).toMap() : QVariantMap();
    info.identifier = plist.value(QStringLiteral("CFBundleIdentifier")).toString();
    info.version = plist.value(QStringLiteral("CFBundleShortVersionString")).toString();
    info.name = plist.value(QStringLiteral("CFBundleName")).toString();
    info.executable = plist.value(QStringLiteral("CFBundleExecutable")).toString();
    return info;
}

AppItem RelatedAppFilesScanner::constructItem(const std::string &path,
                                              std::shared_ptr<const platform::RemovalRoot> root)
{
    auto item = std::make_shared<UninstallItem>();
    item->path = path;
    item->source = UninstallItem::Source::Bundle;
    const BundleInfo info = BundleInfo::read(path);
    item->name = displayName(path);
    if (item->name.isEmpty())
        item->name = platform::displayPath(lastComponent(path));
    item->bundleID = info.identifier;
    item->isSystemApp = info.identifier.startsWith(QLatin1String("com.apple."));
    item->isSystemAppStr = item->isSystemApp ? QStringLiteral("YES") : QStringLiteral("NO");
    item->bundleVersion = info.version;
    // The bundle name, or the executable when there is no name, then the executable and the
    // identifier become lowercase match words. Repeats are kept once.
    addWord(item->matchWords, info.name.isEmpty() ? info.executable : info.name);
    addWord(item->matchWords, info.executable);
    if (!info.identifier.trimmed().isEmpty())
        addWord(item->matchWords, info.identifier);
    // This owner string is what NameClaims compares against for this bundle.
    item->owner = QStringLiteral("bundle:") + platform::displayPath(path);
    const QFileInfo file(platform::displayPath(path));
    // Birth time is used where the file system reports it, else the modification time.
    item->date = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
    // A root given by the caller is used; otherwise the bundle's parent folder is opened.
    item->root = root ? std::move(root) : openParent(path);
    item->identity = ListedIdentity::of(path);
    return item;
}

AppItem RelatedAppFilesScanner::fileItem(const std::string &rootPath, const std::string &relative,
                                         const UninstallerDeps &context)
{
    // The relative part must be non-empty and must not start at '/'.
    if (relative.empty() || relative[0] == '/')
        return nullptr;
    // The root is opened once (a link there is resolved, as an XDG folder may be one); below it
    // no link, not even the item itself, no "..", no other mount.
    const platform::Fd folder(::open(rootPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::optional<platform::RemovalRoot> root =
        folder.ok() ? platform::RemovalRoot::fromFd(folder.get(), rootPath) : std::nullopt;
    if (!root)
        return nullptr;
    // fstat confirms the descriptor openBelow returned really names something.
    const platform::Fd found(platform::openBelow(folder.get(), relative, O_PATH | O_NOFOLLOW));
    struct stat st {};
    if (!found.ok() || ::fstat(found.get(), &st) != 0)
        return nullptr;
    const std::string path = root->path + "/" + relative;
    const std::string &home = context.home;
    auto item = std::make_shared<UninstallItem>();
    item->path = path;
    // The slash is required, so "/home/user2/x" is not taken as inside "/home/user", and the home
    // itself is not inside it. "/home/user/.config/foo" is shown as ".config/foo".
    const bool inHome = path.size() > home.size() + 1 && path.compare(0, home.size() + 1, home + "/") == 0;
    // The row says where the file is: "~/.config/foo" tells more than "foo".
    item->name = inHome ? platform::displayPath(path.substr(home.size() + 1)) : platform::displayPath(path);
    item->root = std::make_shared<const platform::RemovalRoot>(std::move(*root));
    // Identity comes from the same descriptor that was checked, not from a second lookup by path.
    item->identity = ListedIdentity::at(found.get());
    item->size = getFileSizeItem(path, *context.catalog, *context.mounts);
    item->bIsGetSize = true;
    return item;
}

QString RelatedAppFilesScanner::getFileSizeItem(const std::string &path, platform::Catalog &catalog,
                                                const platform::MountTable &mounts)
{
    return SizeText::format(ItemSize::of(platform::FileRef::fromPath(path), catalog, mounts));
}

std::vector<AppItem> RelatedAppFilesScanner::relatedFilesToApplicationAtPath(const UninstallItem &application,
                                                                             const UninstallerDeps &context,
                                                                             const platform::PackageDatabase &packages,
                                                                             const NameClaims &claims)
{
    using Source = UninstallItem::Source;
    // The application's own row comes first. It is a copy, so setting its size leaves the caller's
    // item untouched.
    auto itself = std::make_shared<UninstallItem>(application);
    if (application.knownBytes)
        itself->size = SizeText::format(*application.knownBytes);
    else
        // A local application's program is a row of its own: the entry counts for itself only.
        itself->size = getFileSizeItem(application.isManaged() && !application.sizePath.empty() ? application.sizePath
                                                                                                : application.path,
                                       *context.catalog, *context.mounts);
    itself->bIsGetSize = true;
    std::vector<AppItem> list{itself};
    Group group(list, context);
    // Own files go in before any search result, so they win when a found path repeats one.
    for (const UninstallItem::OwnFile &file : application.ownFiles)
        group.add(file.root, file.relative);

    QStringList words;
    // A match word someone else also claims is dropped before any folder is searched.
    for (const QString &word : application.matchWords)
        if (!claims.claimedByOther(word, application.owner))
            words.push_back(word);
    // "Foo" in the config home is offered when "foo" is a surviving word, not a shared name and
    // not claimed by another owner, and no package owns its canonical path.
    const auto offered = [&](const std::string &path, const QString &name) {
        const QString lower = name.toLower();
        return words.contains(lower) && !isShared(lower) && !claims.claimedByOther(name, application.owner)
               && packages.ownerOf(platform::canonicalPath(path)).empty();
    };
    // Only the top-level entries of each folder are compared, not their contents.
    for (const std::string &folder : {context.configHome, context.dataHome, context.cacheHome, context.stateHome})
        for (const std::string &entry : namesIn(*context.catalog, folder))
            if (offered(platform::joinPath(folder, entry), platform::displayPath(entry)))
                group.add(folder, entry);

    const std::string sourceName = QFile::encodeName(application.sourceName).toStdString();
    // The Flatpak or Snap folder is named by the source name, and is added only when that name
    // survived as a word.
    const bool ownName = !application.sourceName.isEmpty() && words.contains(application.sourceName.toLower());
    if (application.source == Source::Flatpak && ownName)
        group.add(context.home, ".var/app/" + sourceName);
    if (application.source == Source::Snap && ownName)
        group.add(context.home, "snap/" + sourceName);
    addIcons(group, application, context, claims);

    // Installers in Downloads: the package's own .deb files, the AppImage's own downloads.
    QString appImage;
    // The AppImage's name comes from the file name of its first own file.
    if (application.source == Source::AppImage && !application.ownFiles.empty())
        appImage = appImageName(platform::displayPath(lastComponent(application.ownFiles.front().relative)));
    if (!appImage.isEmpty() && claims.claimedByOther(appImage, application.owner))
        appImage.clear();
    // The source name is escaped, and the match is case sensitive: for "hello",
    // "hello_2.10-1_amd64.deb" matches but "hello-doc_1_all.deb" does not.
    const QRegularExpression deb(
        QStringLiteral("^%1_[^_/]+_[^_/]+\\.deb$").arg(QRegularExpression::escape(application.sourceName)));
    for (const std::string &entry : namesIn(*context.catalog, context.downloadDir)) {
        const QString name = platform::displayPath(entry);
        // Packages match by the .deb pattern. Everything else matches by AppImage name ignoring
        // case, so "tool-2.0-x86_64.AppImage" matches "Tool".
        const bool installer =
            application.source == Source::Package
                ? ownName && deb.match(name).hasMatch()
                : !appImage.isEmpty() && appImageName(name).compare(appImage, Qt::CaseInsensitive) == 0;
        struct stat st {};
        const std::string path = platform::joinPath(context.downloadDir, entry);
        // lstat keeps only regular files, so a link or folder with an installer's name is skipped.
        if (installer && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            group.add(context.downloadDir, entry);
    }
    return list;
}

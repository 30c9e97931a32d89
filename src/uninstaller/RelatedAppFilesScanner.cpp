#include "uninstaller/RelatedAppFilesScanner.h"

#include "platform/Catalog.h"
#include "platform/DisplayPath.h"
#include "platform/FolderWalk.h"
#include "platform/ItemRemover.h"
#include "platform/PackageDatabase.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListLimits.h"
#include "platform/RegularFile.h"
#include "shared/CommonUtilities.h"

#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>
#include <sys/stat.h>

namespace {

// What the XDG folders hold for every application and the desktop itself: never one
// application's own, whatever its name.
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
                                   "pumicor"};

// What Downloads may offer: installers and archives, never documents.
const char *const installerEndings[] = {".deb",  ".rpm",     ".appimage", ".flatpakref", ".flatpak",
                                        ".snap", ".zip",     ".tar.gz",   ".tgz",        ".tar.xz",
                                        ".txz",  ".tar.bz2", ".tbz2",     ".tar.zst",    ".7z"};

std::string lastComponent(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::shared_ptr<const platform::RemovalRoot> openParent(const std::string &path)
{
    if (auto root = platform::RemovalRoot::open(parentOf(path)))
        return std::make_shared<const platform::RemovalRoot>(std::move(*root));
    return nullptr;
}

std::optional<platform::ItemIdentity> identityOf(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    // No size: a preferences file or a log may be written to between listing and removal.
    return platform::ItemIdentity{st.st_dev, st.st_ino, std::nullopt};
}

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Name shown for a bundle: its file name without the extension.
QString displayName(const std::string &path)
{
    const QString file = platform::displayPath(lastComponent(path));
    const qsizetype dot = file.lastIndexOf('.');
    return dot > 0 ? file.left(dot) : file;
}

void addWord(QStringList &words, const QString &word)
{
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
    std::sort(names.begin(), names.end());
    return names;
}

bool isShared(const QString &lowerName)
{
    return std::any_of(std::begin(sharedNames), std::end(sharedNames),
                       [&](const char *name) { return lowerName == QLatin1String(name); });
}

bool isInstaller(const QString &lowerName)
{
    return std::any_of(std::begin(installerEndings), std::end(installerEndings),
                       [&](const char *ending) { return lowerName.endsWith(QLatin1String(ending)); });
}

// Collects the group: each path once, each sized and named relative to the home.
class Group {
public:
    Group(std::vector<AppItem> &list, const UninstallerDeps &context) : list_(list), context_(context) {}

    void add(const std::string &path)
    {
        if (!exists(path)
            || std::any_of(list_.begin(), list_.end(), [&](const AppItem &item) { return item->path == path; }))
            return;
        list_.push_back(RelatedAppFilesScanner::fileItem(path, context_));
    }

private:
    std::vector<AppItem> &list_;
    const UninstallerDeps &context_;
};

// The user's icons named after the application's Icon key, in every theme and size.
void addIcons(Group &group, const UninstallItem &application, const UninstallerDeps &context)
{
    const QString icon = application.image;
    if (icon.isEmpty())
        return;
    if (icon.startsWith('/')) {
        const std::string path = QFile::encodeName(icon).toStdString();
        if (path.compare(0, context.home.size() + 1, context.home + "/") == 0)
            group.add(path);
        return;
    }
    const std::string icons = context.dataHome + "/icons";
    auto top = context.catalog->open(icons, true);
    if (!top)
        return;
    platform::FolderWalk walk(std::move(top), icons);
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (!entry.isRegular())
            continue;
        const QString name = platform::displayPath(entry.name);
        if (name.section('.', 0, -2) == icon
            && (name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".svg"))
                || name.endsWith(QLatin1String(".xpm"))))
            group.add(walk.path());
    }
}

} // namespace

BundleInfo BundleInfo::read(const std::string &path)
{
    BundleInfo info;
    const std::optional<QByteArray> data =
        platform::readRegularFile(path + "/Contents/Info.plist", platform::PropertyListLimits::maxBytes);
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
    addWord(item->matchWords, info.name.isEmpty() ? info.executable : info.name);
    addWord(item->matchWords, info.executable);
    if (!info.identifier.trimmed().isEmpty()) {
        addWord(item->matchWords, info.identifier);
        addWord(item->matchWords, info.identifier.section('.', -1));
    }
    const QFileInfo file(platform::displayPath(path));
    item->date = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
    item->root = root ? std::move(root) : openParent(path);
    item->identity = identityOf(path);
    return item;
}

AppItem RelatedAppFilesScanner::fileItem(const std::string &path, const UninstallerDeps &context)
{
    const std::string &home = context.home;
    auto item = std::make_shared<UninstallItem>();
    item->path = path;
    const bool inHome = path.size() > home.size() + 1 && path.compare(0, home.size() + 1, home + "/") == 0;
    // The row says where the file is: "~/.config/foo" tells more than "foo".
    item->name = inHome ? platform::displayPath(path.substr(home.size() + 1)) : platform::displayPath(path);
    item->root = openParent(path);
    item->identity = identityOf(path);
    item->size = getFileSizeItem(path, *context.catalog, *context.mounts);
    item->bIsGetSize = true;
    return item;
}

QString RelatedAppFilesScanner::getFileSizeItem(const std::string &path, platform::Catalog &catalog,
                                                const platform::MountTable &mounts)
{
    return CommonUtilities::convertVolSpace(
        CommonUtilities::sizeOfFileRef(CommonUtilities::fsref(path), catalog, mounts));
}

bool RelatedAppFilesScanner::nameMatches(const QString &name, const QStringList &words)
{
    const QString lower = name.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString &word) {
        if (word.isEmpty() || !lower.startsWith(word))
            return false;
        return lower.size() == word.size() || QStringLiteral("-_. ").contains(lower[word.size()]);
    });
}

std::vector<AppItem> RelatedAppFilesScanner::relatedFilesToApplicationAtPath(const UninstallItem &application,
                                                                             const UninstallerDeps &context,
                                                                             const platform::PackageDatabase &packages,
                                                                             const std::vector<QStringList> &others)
{
    auto itself = std::make_shared<UninstallItem>(application);
    itself->size = getFileSizeItem(application.sizePath.empty() ? application.path : application.sizePath,
                                   *context.catalog, *context.mounts);
    itself->bIsGetSize = true;
    std::vector<AppItem> list{itself};
    Group group(list, context);
    for (const std::string &file : application.ownFiles)
        group.add(file);
    if (application.source == UninstallItem::Source::AppImage)
        addIcons(group, application, context);

    const QStringList &words = application.matchWords;
    if (words.isEmpty())
        return list;
    const auto offered = [&](const std::string &path, const QString &name) {
        if (!nameMatches(name, words))
            return false;
        if (std::any_of(others.begin(), others.end(),
                        [&](const QStringList &other) { return nameMatches(name, other); }))
            return false;
        return packages.ownerOf(platform::canonicalPath(path)).empty();
    };
    for (const std::string &folder : {context.configHome, context.dataHome, context.cacheHome, context.stateHome}) {
        for (const std::string &entry : namesIn(*context.catalog, folder)) {
            const QString name = platform::displayPath(entry);
            const std::string path = platform::joinPath(folder, entry);
            if (!isShared(name.toLower()) && offered(path, name))
                group.add(path);
        }
    }
    // A name that could lead elsewhere ("..", "a/b") names no data folder.
    const bool plainName = !application.sourceName.isEmpty() && !application.sourceName.contains('/')
                           && !application.sourceName.startsWith('.');
    if (application.source == UninstallItem::Source::Flatpak && plainName)
        group.add(context.home + "/.var/app/" + QFile::encodeName(application.sourceName).toStdString());
    if (application.source == UninstallItem::Source::Snap && plainName)
        group.add(context.home + "/snap/" + QFile::encodeName(application.sourceName).toStdString());
    for (const std::string &entry : namesIn(*context.catalog, context.downloadDir)) {
        const QString name = platform::displayPath(entry);
        const std::string path = platform::joinPath(context.downloadDir, entry);
        struct stat st {};
        if (isInstaller(name.toLower()) && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && offered(path, name))
            group.add(path);
    }
    return list;
}

#include "uninstaller/RelatedAppFilesScanner.h"

#include "shared/CommonUtilities.h"
#include "platform/Catalog.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/ItemRemover.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListLimits.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"

#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

using Kind = platform::StandardFolders::Kind;
using platform::StandardFolders;

namespace {

constexpr qsizetype minPatternLength = 3;

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

std::optional<platform::DesktopEntry> readEntry(const std::string &path)
{
    if (!endsWith(path, ".desktop"))
        return std::nullopt;
    return platform::DesktopEntry::read(path);
}

// The program an Exec line starts, as a file name: its first word, quotes undone.
QString programOf(const QString &exec)
{
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word.mid(word.lastIndexOf('/') + 1);
}

// The folder that holds `path`, opened now, or nothing when it cannot be.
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

// Name shown for a bundle: its file name without the extension.
QString displayName(const std::string &path)
{
    const QString file = platform::displayPath(lastComponent(path));
    const qsizetype dot = file.lastIndexOf('.');
    return dot > 0 ? file.left(dot) : file;
}

const StandardFolders &folders()
{
    return *platform::services().folders;
}

std::vector<std::string> search(Kind kind, unsigned domains, const std::string &suffix = {})
{
    std::vector<std::string> found = folders().search(kind, domains);
    for (std::string &folder : found)
        folder += suffix;
    return found;
}

constexpr unsigned userAndLocal = StandardFolders::UserDomain | StandardFolders::LocalDomain;

void searchFolders(std::vector<AppItem> &list, const std::vector<std::string> &folderList, const QString &name,
                   const QString &identifier)
{
    for (const std::string &folder : folderList) {
        AddPathIfExists(list, folder, name);
        AddPathIfExists(list, folder, identifier);
    }
}

void GetPreferencePaths(std::vector<AppItem> &list, const QString &name, const QString &identifier)
{
    searchFolders(list, search(Kind::Library, userAndLocal, "/Preferences"), name, identifier);
}

void GetCachePaths(std::vector<AppItem> &list, const QString &name, const QString &identifier)
{
    searchFolders(list, search(Kind::Caches, userAndLocal), name, identifier);
}

void GetLogPaths(std::vector<AppItem> &list, const QString &name, const QString &identifier)
{
    searchFolders(list, search(Kind::Library, userAndLocal, "/Logs"), name, identifier);
}

void GetSavedStatePaths(std::vector<AppItem> &list, const QString &name, const QString &identifier)
{
    searchFolders(list, search(Kind::Library, StandardFolders::UserDomain, "/Saved Application State"), name, identifier);
}

void GetAppSupportPaths(std::vector<AppItem> &list, const QString &name, const QString &identifier)
{
    searchFolders(list, search(Kind::ApplicationSupport, userAndLocal), name, identifier);
}

void GetDownloadPaths(std::vector<AppItem> &list, const QString &name, const QString &identifier)
{
    searchFolders(list, search(Kind::Downloads, StandardFolders::UserDomain), name, identifier);
}

void GetGrowlPaths(std::vector<AppItem> &list, const QString &name)
{
    for (const std::string &folder : search(Kind::ApplicationSupport, StandardFolders::UserDomain, "/Growl/Tickets"))
        AddPathIfExists(list, folder, name + QStringLiteral(".growlTicket"));
}

bool matches(const QString &lowerName, const QString &pattern)
{
    return pattern.size() >= minPatternLength && lowerName.startsWith(pattern.toLower());
}

} // namespace

BundleInfo BundleInfo::read(const std::string &path)
{
    BundleInfo info;
    if (const auto entry = readEntry(path)) {
        info.isDesktopEntry = true;
        const std::string file = lastComponent(path);
        info.identifier = platform::displayPath(file.substr(0, file.size() - std::string(".desktop").size()));
        info.name = entry->value(QStringLiteral("Name"));
        info.executable = programOf(entry->value(QStringLiteral("Exec")));
        info.icon = entry->value(QStringLiteral("Icon"));
        return info;
    }
    const std::optional<QByteArray> data = platform::readRegularFile(path + "/Contents/Info.plist", platform::PropertyListLimits::maxBytes);
    const QVariantMap plist = data ? platform::PropertyList::fromData(*data).toMap() : QVariantMap();
    info.identifier = plist.value(QStringLiteral("CFBundleIdentifier")).toString();
    info.version = plist.value(QStringLiteral("CFBundleShortVersionString")).toString();
    info.name = plist.value(QStringLiteral("CFBundleName")).toString();
    info.executable = plist.value(QStringLiteral("CFBundleExecutable")).toString();
    return info;
}

bool BundleInfo::isApplicationEntry(const std::string &path)
{
    const auto entry = readEntry(path);
    return entry && entry->value(QStringLiteral("Type")) == QLatin1String("Application")
        && !entry->boolean(QStringLiteral("Hidden"));
}

AppItem RelatedAppFilesScanner::constructItem(const std::string &path, std::shared_ptr<const platform::RemovalRoot> root)
{
    auto item = std::make_shared<UninstallItem>();
    item->path = path;
    const BundleInfo info = BundleInfo::read(path);
    item->image = info.icon;
    item->name = info.isDesktopEntry ? info.name : displayName(path);
    if (item->name.isEmpty())
        item->name = platform::displayPath(lastComponent(path));
    item->bundleID = info.identifier;
    item->isSystemApp = info.identifier.startsWith(QLatin1String("com.apple."));
    item->isSystemAppStr = item->isSystemApp ? QStringLiteral("YES") : QStringLiteral("NO");
    item->bundleVersion = info.version;
    const QFileInfo file(platform::displayPath(path));
    item->date = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
    item->root = root ? std::move(root) : openParent(path);
    item->identity = identityOf(path);
    return item;
}

AppItem RelatedAppFilesScanner::aConstructItem(const std::string &path, std::shared_ptr<const platform::RemovalRoot> root)
{
    AppItem item = constructItem(path, std::move(root));
    item->size = getFileSizeItem(path);
    item->bIsGetSize = true;
    return item;
}

QString RelatedAppFilesScanner::getFileSizeItem(const std::string &path)
{
    return CommonUtilities::convertVolSpace(CommonUtilities::sizeOfFileRef(CommonUtilities::fsref(path)));
}

std::vector<AppItem> RelatedAppFilesScanner::relatedFilesToApplicationAtPath(const UninstallItem &application)
{
    const std::string &path = application.path;
    AppItem itself = aConstructItem(path, application.root);
    itself->identity = application.identity;
    itself->name = application.name;
    std::vector<AppItem> list{itself};
    const BundleInfo info = BundleInfo::read(path);
    const QString name = info.name.isEmpty() ? info.executable : info.name;
    if (name.isEmpty())
        return list;
    const QString &identifier = info.identifier;
    if (identifier.isEmpty() || identifier == QLatin1String(" "))
        return list;
    GetPreferencePaths(list, name, identifier);
    GetCachePaths(list, name, identifier);
    GetLogPaths(list, name, identifier);
    GetSavedStatePaths(list, name, identifier);
    GetAppSupportPaths(list, name, identifier);
    GetDownloadPaths(list, name, identifier);
    GetGrowlPaths(list, name);
    return list;
}

void AddPathIfExists(std::vector<AppItem> &list, const std::string &folder, const QString &pattern)
{
    const QString stripped = QString(pattern).remove(' ');
    if (pattern.size() < minPatternLength && stripped.size() < minPatternLength)
        return;
    auto open = platform::services().catalog->open(folder, true);
    if (!open)
        return;
    std::vector<std::string> found;
    std::vector<platform::Catalog::Entry> batch;
    while (open->read(batch, 64) > 0) {
        for (const platform::Catalog::Entry &entry : batch) {
            const QString lower = platform::displayPath(entry.name).toLower();
            if (matches(lower, pattern) || matches(lower, stripped))
                found.push_back(platform::joinPath(folder, entry.name));
        }
        batch.clear();
    }
    if (found.empty())
        return;
    std::shared_ptr<const platform::RemovalRoot> root = openParent(found.front());
    for (const std::string &path : found) {
        const bool listed = std::any_of(list.begin(), list.end(), [&](const AppItem &item) { return item->path == path; });
        if (listed)
            continue;
        AppItem item = RelatedAppFilesScanner::aConstructItem(path, root);
        // A leftover is shown by its whole file name: its extension tells what it is.
        item->name = platform::displayPath(lastComponent(path));
        list.push_back(std::move(item));
    }
}

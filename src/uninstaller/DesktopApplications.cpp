/*
 * Builds uninstall rows for desktop menu entries in two passes. First, entriesIn walks the user's
 * applications folder and then each data folder's, keeping one Found per desktop-file id in
 * first-seen order and noting a data-folder entry that a user entry shadows. Then a Lister turns
 * each Found into a row: managed finds the package, Flatpak installation or Snap that owns the
 * entry, localProgram attaches a home-folder program to a user entry, and claim records the id and
 * icon in the shared NameClaims. The packages are claimed before any row is built, and the stop
 * flag is checked in both passes.
 */
#include "uninstaller/DesktopApplications.h"

#include "platform/Catalog.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/ExecProgram.h"
#include "platform/FolderWalk.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/PackageDatabase.h"
#include "shared/SizeText.h"
#include "uninstaller/ListedIdentity.h"
#include "uninstaller/NameClaims.h"

#include <QFileInfo>

#include <map>
#include <sys/stat.h>

namespace {

using Source = UninstallItem::Source;

// `path` lies inside `folder` (both canonical): the first component below it, else empty.
std::string componentBelow(const std::string &path, const std::string &folder)
{
    // Rejects a path equal to the folder or to the folder plus "/", and a sibling that only shares
    // the prefix: with folder "/a/app", "/a/apps/x" fails because the next character is not '/'.
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0
        || path[folder.size()] != '/')
        return {};
    const size_t start = folder.size() + 1;
    // If no '/' follows, find gives npos and substr takes the rest. "/f/app/org.x.Y/current" below
    // "/f/app" gives "org.x.Y".
    return path.substr(start, path.find('/', start) - start);
}

// One candidate entry. Its index in the found list is what the id map stores.
struct Found {
    std::string id;
    std::string folder; // the applications folder it was found in
    std::string path;
    bool userFolder = false;
    // A data folder's entry of the same id that this one, of the user's folder, hides.
    std::string hidden;
};

// The entries of one applications folder, by desktop-file id ("kde/foo.desktop" is "kde-foo").
void entriesIn(platform::Catalog &catalog, const std::string &folder, bool userFolder,
               const platform::PseudoFileSystems &pseudo, std::map<std::string, size_t> &ids, std::vector<Found> &found,
               const std::atomic<bool> *stop)
{
    auto top = catalog.open(folder, true);
    if (!top || pseudo.contains(top->device()))
        return;
    platform::FolderWalk walk(std::move(top), folder);
    while (walk.next()) {
        if (stop && stop->load())
            return;
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isDirectory()) {
            if (pseudo.contains(entry.device))
                walk.skip();
            continue;
        }
        // Flatpak and Snap export their entries as links; a link to a folder is never entered.
        if ((!entry.isRegular() && !entry.isSymlink()) || !entry.name.ends_with(".desktop"))
            continue;
        // For "<folder>/kde/foo.desktop" this yields "kde/foo.desktop", then "kde/foo" once the
        // 8-character suffix is cut, then "kde-foo".
        std::string id = walk.path().substr(folder.size() + 1);
        id.resize(id.size() - std::string(".desktop").size());
        for (char &c : id)
            if (c == '/')
                c = '-';
        // The first folder to give an id keeps it. The user's folder is walked first, so its entry
        // wins.
        const auto [known, added] = ids.emplace(id, found.size());
        if (added)
            found.push_back({id, folder, walk.path(), userFolder, {}});
        else if (Found &first = found[known->second]; first.userFolder && !userFolder && first.hidden.empty())
            first.hidden = walk.path();
    }
}

void addWord(QStringList &words, const QString &word)
{
    // Words are kept trimmed, lower-cased, non-empty and unique, so "Foo " and "foo" count once.
    const QString lower = word.trimmed().toLower();
    if (!lower.isEmpty() && !words.contains(lower))
        words.push_back(lower);
}

// The ref of an installed Flatpak application, from its installation's "current" link.
QString flatpakRef(platform::Catalog &catalog, const std::string &installation, const std::string &appId)
{
    const std::string current = catalog.readLink(installation + "/app/" + appId + "/current");
    const QString id = platform::displayPath(appId);
    // When the link reads empty, the ref is the bare id. A link target of "x86_64/stable" gives
    // "app/<id>/x86_64/stable".
    return current.empty() ? id : QStringLiteral("app/%1/%2").arg(id, platform::displayPath(current));
}

// A name that cannot lead elsewhere as a path component.
bool isPlainName(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The bytes of a Snap's revisions: <snaps>/<name>_<revision>.snap.
uint64_t snapBytes(platform::Catalog &catalog, const std::string &snaps, const std::string &name)
{
    uint64_t bytes = 0;
    auto folder = catalog.open(snaps, true);
    if (!folder)
        return 0;
    std::vector<platform::Catalog::Entry> batch;
    // Reads the folder 64 entries at a time until a read returns nothing.
    while (folder->read(batch, 64) > 0) {
        // For name "foo", "foo_12.snap" counts. "foo_beta_3.snap" does not, because a second
        // underscore follows the prefix, and "foobar_1.snap" lacks the "foo_" prefix.
        for (const platform::Catalog::Entry &entry : batch)
            if (entry.isRegular() && entry.name.starts_with(name + "_") && entry.name.ends_with(".snap")
                && entry.name.find('_', name.size() + 1) == std::string::npos)
                bytes += entry.size;
        batch.clear();
    }
    return bytes;
}

class Lister {
public:
    // The home and export folders are canonicalised once, so they can be compared by prefix
    // against each entry's canonical path.
    Lister(const UninstallerDeps &context, const platform::PackageDatabase &packages, NameClaims &claims)
        : context_(context),
          packages_(packages),
          claims_(claims),
          home_(platform::canonicalPath(context.home)),
          userFlatpak_(platform::canonicalPath(context.flatpakUser() + "/app")),
          systemFlatpak_(platform::canonicalPath(context.flatpakSystem + "/app")),
          snaps_(platform::canonicalPath(context.snapDesktopFolder))
    {
    }

    // The row for an entry, or nothing; every entry read claims its id and icon for its owner.
    AppItem row(const Found &candidate);

private:
    // The package, Flatpak or Snap the entry at this path belongs to; nothing for another one.
    // `system` is set for the system's own package.
    AppItem managed(const std::string &path, const platform::DesktopEntry &entry, const std::string &id,
                    bool &system) const;
    void localProgram(UninstallItem &item, const platform::DesktopEntry &entry) const;
    void claim(const std::string &id, const platform::DesktopEntry &entry, const QString &owner);

    const UninstallerDeps &context_;
    const platform::PackageDatabase &packages_;
    NameClaims &claims_;
    const std::string home_, userFlatpak_, systemFlatpak_, snaps_;
};

AppItem Lister::managed(const std::string &path, const platform::DesktopEntry &entry, const std::string &id,
                        bool &system) const
{
    auto item = std::make_shared<UninstallItem>();
    const std::string canonical = platform::canonicalPath(path);
    // Package ownership is tested first. Only an entry no package owns is matched against the user
    // Flatpak, the system Flatpak and then the Snap folder, in that order.
    if (const std::string package = packages_.ownerOf(canonical); !package.empty()) {
        const platform::PackageDatabase::Package *info = packages_.package(package);
        // An owning package with no record is treated as the system's own, so its entry is
        // dropped.
        system = !info || info->system;
        item->source = Source::Package;
        item->sourceName = QString::fromStdString(package);
        item->owner = NameClaims::packageOwner(item->sourceName);
        if (info) {
            item->bundleVersion = info->version;
            item->knownBytes = info->installedBytes;
            for (const std::string &program : info->programs)
                addWord(item->matchWords, QString::fromStdString(program));
        }
    } else if (const std::string appId = componentBelow(canonical, userFlatpak_); isPlainName(appId)) {
        item->source = Source::Flatpak;
        item->flatpakUser = true;
        item->sourceName = platform::displayPath(appId);
        item->flatpakRef = flatpakRef(*context_.catalog, context_.flatpakUser(), appId);
        item->sizePath = context_.flatpakUser() + "/app/" + appId;
    } else if (const std::string systemAppId = componentBelow(canonical, systemFlatpak_); isPlainName(systemAppId)) {
        item->source = Source::Flatpak;
        item->sourceName = platform::displayPath(systemAppId);
        item->flatpakRef = flatpakRef(*context_.catalog, context_.flatpakSystem, systemAppId);
        item->sizePath = context_.flatpakSystem + "/app/" + systemAppId;
    } else if (!componentBelow(canonical, snaps_).empty()) {
        QString name = entry.value(QStringLiteral("X-SnapInstanceName"));
        if (name.isEmpty())
            name = platform::displayPath(id).section('_', 0, 0);
        if (!isPlainName(QFile::encodeName(name).toStdString()))
            return nullptr;
        item->source = Source::Snap;
        item->sourceName = name;
        item->knownBytes = snapBytes(*context_.catalog, context_.snapFolder, QFile::encodeName(name).toStdString());
    } else {
        return nullptr;
    }
    // Packages already have an owner from NameClaims. The others get "flatpak:<app id>" or
    // "snap:<name>".
    if (item->owner.isEmpty())
        item->owner =
            (item->source == Source::Flatpak ? QStringLiteral("flatpak:") : QStringLiteral("snap:")) + item->sourceName;
    addWord(item->matchWords, item->sourceName);
    return item;
}

// A program of the user's own: the file the entry runs when the Exec line proves it and it is
// a regular file in the home, reached from the home without a link.
void Lister::localProgram(UninstallItem &item, const platform::DesktopEntry &entry) const
{
    const platform::ExecProgram exec = platform::ExecProgram::resolve(
        QFile::encodeName(entry.value(QStringLiteral("Exec"))).toStdString(), context_.home, context_.programFolders);
    // Only an Exec line resolved to a program or a script names a file that can be attached.
    if (exec.kind != platform::ExecProgram::Kind::Program && exec.kind != platform::ExecProgram::Kind::Script)
        return;
    if (componentBelow(exec.program, home_).empty())
        return;
    // The relative part is measured from the canonical home, then resolved again below the
    // configured home through a RemovalRoot. A nonzero lookBelow result or a file that is not
    // regular leaves the item without a program.
    const std::string relative = exec.program.substr(home_.size() + 1);
    const auto root = platform::RemovalRoot::open(context_.home);
    struct stat st {};
    if (!root || platform::lookBelow(*root, context_.home + "/" + relative, st) || !S_ISREG(st.st_mode))
        return;
    const std::string fileName = relative.substr(relative.find_last_of('/') + 1);
    // Only a program run directly, whose file name ends in ".AppImage" in any case, becomes an
    // AppImage. A script keeps the caller's source.
    if (exec.kind == platform::ExecProgram::Kind::Program
        && QFile::decodeName(QByteArray::fromStdString(fileName))
               .endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
        item.source = Source::AppImage;
    item.ownFiles.push_back({context_.home, relative});
    item.sizePath = context_.home + "/" + relative;
    addWord(item.matchWords, platform::displayPath(fileName));
}

void Lister::claim(const std::string &id, const platform::DesktopEntry &entry, const QString &owner)
{
    claims_.claim(platform::displayPath(id), owner);
    const QString icon = entry.value(QStringLiteral("Icon"));
    // An icon naming a file path is not claimed. Only a theme icon name is.
    if (!icon.contains('/'))
        claims_.claimIcon(icon, owner);
}

AppItem Lister::row(const Found &candidate)
{
    const auto entry = platform::DesktopEntry::read(candidate.path);
    // An unreadable entry returns before claim, so it claims nothing.
    if (!entry) {
        platform::log(QStringLiteral("Desktop entry left out, not valid UTF-8 or not an entry: %1")
                          .arg(platform::displayPath(candidate.path)));
        return nullptr;
    }
    bool system = false;
    AppItem item;
    const platform::DesktopEntry *shown = &*entry;
    std::optional<platform::DesktopEntry> hidden;
    // A menu editor's copy of an installed application's entry: the application stays what
    // owns the entry it copied, and the copy is one more of its files.
    if (!candidate.hidden.empty() && (hidden = platform::DesktopEntry::read(candidate.hidden))) {
        item = managed(candidate.hidden, *hidden, candidate.id, system);
        if (item) {
            // From here on, the Type, Hidden, NoDisplay and desktop filters read the copied entry,
            // while the name and icon still come from the user's copy.
            shown = &*hidden;
            item->ownFiles.push_back({candidate.folder, candidate.path.substr(candidate.folder.size() + 1)});
        }
    }
    if (!item)
        item = managed(candidate.path, *entry, candidate.id, system);
    // A data-folder entry nobody owns gets no item. A user-folder one becomes Local, owned by its
    // own path.
    if (!item && candidate.userFolder) {
        item = std::make_shared<UninstallItem>();
        item->source = Source::Local;
        item->owner = QStringLiteral("entry:") + platform::displayPath(candidate.path);
        localProgram(*item, *entry);
    }
    // The claim is made before the filters, so a hidden, system or filtered entry still reserves
    // its id and icon.
    claim(candidate.id, *entry, item ? item->owner : QStringLiteral("entry:") + platform::displayPath(candidate.path));
    if (!item || system)
        return nullptr;
    if (shown->value(QStringLiteral("Type")) != QLatin1String("Application") || shown->boolean(QStringLiteral("Hidden"))
        || shown->boolean(QStringLiteral("NoDisplay")) || !shown->shownIn(context_.desktops))
        return nullptr;

    // The row keeps the path of the entry that owns it; the user sees the name the menu shows.
    item->path = shown == &*entry ? candidate.path : candidate.hidden;
    item->name = entry->value(QStringLiteral("Name"));
    if (item->name.isEmpty())
        item->name = platform::displayPath(candidate.id);
    item->image = entry->value(QStringLiteral("Icon"));
    item->bundleID = platform::displayPath(candidate.id);
    item->isSystemAppStr = QStringLiteral("NO");
    // With the size already known, the row is marked as sized, and no size needs computing.
    if (item->knownBytes) {
        item->size = SizeText::format(*item->knownBytes);
        item->bIsGetSize = true;
    }
    addWord(item->matchWords, item->bundleID);
    const QFileInfo file(platform::displayPath(item->path));
    item->date = file.lastModified();
    // An entry of the user's own is removed as a file below the folder it was found in.
    if (!item->isManaged())
        if (auto root = platform::RemovalRoot::open(candidate.folder))
            item->root = std::make_shared<const platform::RemovalRoot>(std::move(*root));
    item->identity = ListedIdentity::of(item->path);
    return item;
}

} // namespace

void DesktopApplications::list(const UninstallerDeps &context, const platform::PackageDatabase &packages,
                               NameClaims &claims, const Found &found, const std::atomic<bool> *stop)
{
    const platform::PseudoFileSystems pseudo(*context.mounts);
    std::map<std::string, size_t> ids;
    std::vector<::Found> entries;
    // The user's folder goes before the data folders, which follow in the order given, so its
    // entries win each id.
    entriesIn(*context.catalog, context.dataHome + "/applications", true, pseudo, ids, entries, stop);
    for (const std::string &dir : context.dataDirs)
        entriesIn(*context.catalog, platform::joinPath(dir, "applications"), false, pseudo, ids, entries, stop);

    // Installed packages claim their names before any row is built, so their claims are registered
    // before any entry's.
    claims.claimPackages(packages);
    Lister lister(context, packages, claims);
    // After a stop during scanning, each remaining folder's walk ends at its first entry, and this
    // loop returns before reading any row.
    for (const ::Found &candidate : entries) {
        if (stop && stop->load())
            return;
        if (AppItem item = lister.row(candidate))
            found(std::move(item));
    }
}

/*
 * Gathers the folders the tools look in, asking the platform's StandardFolders service for each
 * location. appendJunkRoots dispatches on a category index to search results, per-application
 * cache folders, mail attachments, device backups, trash folders or developer folders, and appends
 * a path only when it is not listed yet. trashFolders walks the mounted volumes, taking the home
 * trash for internal ones and each volume's own trashes for external ones, then the applications'
 * trashes. appJunkOwner works the other way, mapping a Flatpak or Snap cache folder back to its
 * application's desktop-entry name.
 */
#include "shared/StandardPlaces.h"

#include "platform/DesktopEntry.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "shared/DiskVolumes.h"
#include "shared/XcodeJunkFolders.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using platform::StandardFolders;
using Kind = platform::StandardFolders::Kind;

namespace {

const StandardFolders &folders()
{
    return *platform::services().folders;
}

std::vector<std::string> search(Kind kind, unsigned domains)
{
    return folders().search(kind, domains);
}

void appendOnce(std::vector<std::string> &paths, std::string path)
{
    // The linear search keeps the first occurrence of a path and the order in which paths were
    // found.
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(std::move(path));
}

void appendOnce(std::vector<std::string> &paths, const std::vector<std::string> &more)
{
    for (const std::string &path : more)
        appendOnce(paths, path);
}

// The names in a folder, one level; none when it cannot be listed.
std::vector<std::string> entryNames(const std::string &folder)
{
    std::vector<std::string> names;
    auto open = platform::services().catalog->open(folder, true);
    if (!open)
        return names;
    std::vector<platform::Catalog::Entry> batch;
    // Entries are read up to 40 at a time until read reports none; batch is cleared so each round
    // holds only new names.
    while (open->read(batch, 40) > 0) {
        for (auto &entry : batch)
            names.push_back(std::move(entry.name));
        batch.clear();
    }
    return names;
}

std::vector<std::string> withSuffix(const std::vector<std::string> &folders, const std::string &suffix)
{
    std::vector<std::string> paths;
    for (const std::string &folder : folders)
        paths.push_back(folder + suffix);
    return paths;
}

// Every per-application cache folder below `apps`, "<apps>/<app><cache>", that is a real
// folder: its entries are the category's items.
void appCacheFolders(std::vector<std::string> &paths, const std::string &apps, const char *cache)
{
    for (const std::string &app : entryNames(apps)) {
        const std::string caches = apps + '/' + app + cache;
        struct stat info;
        // lstat, not stat, so an app whose cache entry is a link is skipped rather than followed.
        if (::lstat(caches.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            appendOnce(paths, caches);
    }
}

// "<apps>/<app><cache>" gives <app>; anything else gives nothing.
std::string appOfCacheFolder(const std::string &folder, const std::string &apps, const std::string &cache)
{
    const std::string prefix = apps + '/';
    // The folder must start with "<apps>/", end with the cache suffix and leave at least one
    // character between them.
    if (folder.size() <= prefix.size() + cache.size() || folder.compare(0, prefix.size(), prefix) != 0
        || folder.compare(folder.size() - cache.size(), cache.size(), cache) != 0)
        return {};
    const std::string app = folder.substr(prefix.size(), folder.size() - prefix.size() - cache.size());
    // "<apps>/org.x.App/cache" gives "org.x.App", while a deeper "<apps>/a/b/cache" contains a
    // slash and gives nothing.
    return app.find('/') == std::string::npos ? app : std::string();
}

// The untranslated Name of the first of these desktop entries found where Flatpak and Snap
// export them, or in the data folders.
QString desktopName(const std::vector<std::string> &ids)
{
    const platform::StandardFolders::Roots &roots = folders().roots();
    // User Flatpak exports come first, then the system Flatpak and Snap exports, then each data
    // folder in the order roots lists them.
    std::vector<std::string> places{roots.dataHome + "/flatpak/exports/share/applications",
                                    folders().systemPath("/var/lib/flatpak/exports/share/applications"),
                                    folders().systemPath("/var/lib/snapd/desktop/applications")};
    for (const std::string &dir : roots.dataDirs)
        places.push_back(dir + "/applications");
    // Ids form the outer loop, so the first id found anywhere wins over later ids, even ones that
    // sit in an earlier place.
    for (const std::string &id : ids) {
        for (const std::string &place : places) {
            if (const auto entry = platform::DesktopEntry::read(place + '/' + id + ".desktop"))
                return entry->value(QStringLiteral("Name"));
        }
    }
    return {};
}

} // namespace

QString StandardPlaces::appJunkOwner(const std::string &folder)
{
    // Flatpak folders are tried before Snap ones, and the if-initializer keeps each id scoped to
    // its own branch.
    if (const std::string id = appOfCacheFolder(folder, folders().flatpakAppsFolder(), "/cache"); !id.empty()) {
        const QString name = desktopName({id});
        return name.isEmpty() ? QString::fromStdString(id) : name;
    }
    if (const std::string snap = appOfCacheFolder(folder, folders().snapsFolder(), "/common/.cache"); !snap.empty()) {
        // A snap's entries are named "<snap>_<app>.desktop"; the main one repeats the snap's name.
        const QString name = desktopName({snap + '_' + snap});
        return name.isEmpty() ? QString::fromStdString(snap) : name;
    }
    return {};
}

void StandardPlaces::appendJunkRoots(int64_t index, std::vector<std::string> &paths)
{
    constexpr unsigned user = StandardFolders::UserDomain;
    constexpr unsigned local = StandardFolders::LocalDomain;
    // Index 0 takes local caches before user caches, then each Library's Logs folder, then the
    // system log folder as systemPath maps it.
    switch (index) {
    case 0:
        appendOnce(paths, search(Kind::Caches, local));
        appendOnce(paths, search(Kind::Caches, user));
        appendOnce(paths, withSuffix(search(Kind::Library, local), "/Logs"));
        appendOnce(paths, withSuffix(search(Kind::Library, user), "/Logs"));
        appendOnce(paths, folders().systemPath("/private/var/log"));
        break;
    case 1:
        // The sandboxed applications of this platform: Flatpaks and Snaps.
        appCacheFolders(paths, folders().flatpakAppsFolder(), "/cache");
        appCacheFolders(paths, folders().snapsFolder(), "/common/.cache");
        break;
    case 2:
        // An empty attachments path means there is no such folder, so nothing is appended.
        if (std::string attachments = folders().mailAttachmentsFolder(); !attachments.empty())
            appendOnce(paths, std::move(attachments));
        break;
    case 3:
        appendOnce(paths, withSuffix(search(Kind::ApplicationSupport, user), "/MobileSync/Backup"));
        break;
    case 4:
        appendTrashPaths(paths);
        break;
    case 5:
        appendOnce(paths, XcodeJunkFolders::getXcodeJunks(folders()));
        break;
    default:
        break;
    }
}

void StandardPlaces::appendTrashPaths(std::vector<std::string> &paths)
{
    for (const platform::TrashFolder &trash : trashFolders())
        appendOnce(paths, trash.path);
}

std::vector<platform::TrashFolder> StandardPlaces::trashFolders()
{
    std::vector<platform::TrashFolder> trashes;
    // Deduplicates by path alone: a later trash with the same path as a listed one is dropped,
    // whatever its other fields.
    const auto add = [&trashes](platform::TrashFolder trash) {
        for (const platform::TrashFolder &listed : trashes)
            if (listed.path == trash.path)
                return;
        trashes.push_back(std::move(trash));
    };
    DiskVolumes volumes;
    for (const VolumeDetail &volume : volumes.allDiskVolumes()) {
        // Every internal volume yields the same home trash, which add keeps once; external volumes
        // contribute their own trashes.
        if (!folders().isExternalVolume(volume.volRootDir)) {
            if (auto home = folders().usableHomeTrash())
                add(std::move(*home));
            continue;
        }
        for (platform::TrashFolder &trash : folders().volumeTrashes(volume.volRootDir))
            add(std::move(trash));
    }
    // Application trashes come after all volumes and are still deduplicated by path.
    for (platform::TrashFolder &trash : folders().applicationTrashes())
        add(std::move(trash));
    return trashes;
}

std::vector<std::string> StandardPlaces::applicationFolders()
{
    std::vector<std::string> paths;
    // One search covers the user, local and network domains for applications, then local developer
    // applications follow, each path appended once.
    appendOnce(paths, search(Kind::Applications, StandardFolders::UserDomain | StandardFolders::LocalDomain
                                                     | StandardFolders::NetworkDomain));
    appendOnce(paths, search(Kind::DeveloperApplications, StandardFolders::LocalDomain));
    return paths;
}

#include "platform/StandardFolders.h"

#include "platform/Catalog.h"
#include "platform/Fd.h"
#include "platform/Log.h"
#include "platform/OpenBelow.h"

#include <QString>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string accountHome(uid_t uid)
{
    const passwd *pw = getpwuid(uid);
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the default.
std::string xdgFolder(const char *variable, const std::string &fallback)
{
    const char *value = std::getenv(variable);
    return value && value[0] == '/' ? value : fallback;
}

// A colon-separated list of folders: its absolute entries, the fallback's when it is unset or empty.
std::vector<std::string> folderList(const char *variable, const char *fallback)
{
    const char *value = std::getenv(variable);
    const std::string list = value && *value ? value : fallback;
    std::vector<std::string> dirs;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(dir);
        start = end + 1;
    }
    return dirs;
}

// XDG_DOWNLOAD_DIR of user-dirs.dirs: "$HOME/Downloads" or an absolute path in quotes.
std::string downloadFolder(const std::string &home, const std::string &configHome)
{
    std::ifstream file(configHome + "/user-dirs.dirs");
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return home + "/Downloads";
}

bool isBelowOrAt(const std::string &path, const std::string &folder)
{
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0
           && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

StandardFolders::StandardFolders(Roots roots) : roots_(std::move(roots)) {}

std::string StandardFolders::userNameFrom(const char *environment, uid_t uid)
{
    const std::string name = environment ? environment : "";
    if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos)
        return name;
    const passwd *pw = getpwuid(uid);
    return pw && pw->pw_name ? pw->pw_name : std::to_string(uid);
}

StandardFolders StandardFolders::forCurrentUser()
{
    Roots r;
    r.uid = getuid();
    r.userName = userNameFrom(std::getenv("USER"), r.uid);
    r.home = xdgFolder("HOME", accountHome(r.uid));
    r.cacheHome = xdgFolder("XDG_CACHE_HOME", r.home + "/.cache");
    r.dataHome = xdgFolder("XDG_DATA_HOME", r.home + "/.local/share");
    r.dataDirs = folderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    r.configHome = xdgFolder("XDG_CONFIG_HOME", r.home + "/.config");
    r.stateHome = xdgFolder("XDG_STATE_HOME", r.home + "/.local/state");
    r.configDirs = folderList("XDG_CONFIG_DIRS", "/etc/xdg");
    r.programFolders = folderList("PATH", "");
    r.downloadDir = downloadFolder(r.home, r.configHome);
    r.tmpDir = xdgFolder("TMPDIR", "/tmp");
    r.externalVolumeRoots = {"/media/" + r.userName, "/run/media/" + r.userName, "/mnt"};
    return StandardFolders(std::move(r));
}

std::string StandardFolders::systemPath(const std::string &absolute) const
{
    return roots_.systemRoot + absolute;
}

std::vector<std::string> StandardFolders::search(Kind kind, unsigned domains) const
{
    std::vector<std::string> found;
    const std::string &home = roots_.home;
    if (domains & UserDomain) {
        switch (kind) {
        case Kind::Library:
            found.push_back(home + "/Library");
            break;
        case Kind::Caches:
            found.push_back(roots_.cacheHome);
            break;
        case Kind::ApplicationSupport:
            found.push_back(roots_.dataHome);
            break;
        case Kind::Applications:
            found.push_back(home + "/Applications");
            found.push_back(roots_.dataHome + "/applications");
            break;
        case Kind::Downloads:
            found.push_back(roots_.downloadDir);
            break;
        case Kind::DeveloperApplications:
            break;
        }
    }
    if (domains & LocalDomain) {
        switch (kind) {
        case Kind::Library:
            found.push_back(systemPath("/Library"));
            break;
        case Kind::Caches:
            found.push_back(systemPath("/Library/Caches"));
            break;
        case Kind::ApplicationSupport:
            found.push_back(systemPath("/Library/Application Support"));
            break;
        case Kind::Applications:
            found.push_back(systemPath("/Applications"));
            for (const std::string &dir : roots_.dataDirs)
                found.push_back(dir + "/applications");
            break;
        case Kind::DeveloperApplications:
            found.push_back(systemPath("/Developer/Applications"));
            break;
        case Kind::Downloads:
            break;
        }
    }
    if (domains & NetworkDomain) {
        switch (kind) {
        case Kind::Library:
            found.push_back(systemPath("/Network/Library"));
            break;
        case Kind::Applications:
            found.push_back(systemPath("/Network/Applications"));
            break;
        default:
            break;
        }
    }
    return found;
}

std::string StandardFolders::homeTrash() const
{
    return roots_.dataHome + "/Trash/files";
}

bool StandardFolders::isExternalVolume(const std::string &volumeRoot) const
{
    for (const std::string &root : roots_.externalVolumeRoots)
        if (isBelowOrAt(volumeRoot, root))
            return true;
    return false;
}

namespace {

enum class Found { Nothing, RealFolder, Other };

Found look(const std::string &path, struct stat &st)
{
    if (lstat(path.c_str(), &st) != 0)
        return Found::Nothing;
    return S_ISDIR(st.st_mode) ? Found::RealFolder : Found::Other;
}

void logSkipped(const std::string &trash, const char *why)
{
    platform::log(
        QStringLiteral("Trash skipped: %1 (%2)").arg(QString::fromLocal8Bit(trash.c_str()), QLatin1String(why)));
}

// One folder of a trash's path below its anchor, and what its rule asks of it.
struct Level {
    std::string name;
    bool sticky = false;
    bool own = false;
};

// Why a level cannot be taken, from the errno of its open.
const char *refusal(int error)
{
    return error == EXDEV ? "on another mount" : "a link or not a folder";
}

// Opens `levels` one below the other from the anchor folder, by descriptor: each must be a
// real folder (a link is never followed) that passes its rule, and from level `stayFrom` on
// it must lie on the mount of the level above: a trash's "files" that is a mount point
// (another volume, or a bind mount of a folder of documents) is not emptied. A trash whose
// "files" is checked must have its "info" beside it on the same mount, or none. Nothing,
// silently, when a level is not there; nothing, logged, when one breaks the rules.
std::optional<TrashFolder> openTrash(const std::string &anchor, const std::vector<Level> &levels, uid_t uid,
                                     size_t stayFrom)
{
    // The anchor (a volume's root, the home) may itself be reached through a link.
    Fd at(open(anchor.empty() ? "/" : anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.ok())
        return std::nullopt;
    std::string path = anchor;
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level &level = levels[i];
        const Mounts mounts = i >= stayFrom ? Mounts::Stay : Mounts::Cross;
        if (level.name == "files" && i == levels.size() - 1 && i >= stayFrom) {
            Fd info(openBelow(at.get(), "info", O_PATH | O_DIRECTORY, mounts));
            const int error = info.ok() ? 0 : errno;
            struct stat st {};
            if (!info.ok() && fstatat(at.get(), "info", &st, AT_SYMLINK_NOFOLLOW) == 0) {
                logSkipped(path + "/info", refusal(error));
                return std::nullopt;
            }
        }
        path += '/' + level.name;
        struct stat st {};
        if (fstatat(at.get(), level.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        Fd next(openBelow(at.get(), level.name, O_PATH | O_DIRECTORY, mounts));
        const int error = next.ok() ? 0 : errno;
        struct stat opened {};
        if (!S_ISDIR(st.st_mode) || !next.ok() || fstat(next.get(), &opened) != 0 || !S_ISDIR(opened.st_mode)) {
            logSkipped(path, refusal(error));
            return std::nullopt;
        }
        if (level.sticky && !(opened.st_mode & S_ISVTX)) {
            logSkipped(path, "without the sticky bit");
            return std::nullopt;
        }
        if (level.own && opened.st_uid != uid) {
            logSkipped(path, "not the user's");
            return std::nullopt;
        }
        at = std::move(next);
    }
    auto root = RemovalRoot::fromFd(at.get(), path);
    if (!root)
        return std::nullopt;
    return TrashFolder{path, std::move(*root)};
}

} // namespace

std::vector<TrashFolder> StandardFolders::volumeTrashes(const std::string &volumeRoot) const
{
    if (!isExternalVolume(volumeRoot))
        return {};
    const std::string top = volumeRoot == "/" ? std::string() : volumeRoot;
    const std::string uid = std::to_string(roots_.uid);
    std::vector<TrashFolder> trashes;
    // A volume's trash lies on the volume: no level of it may be another mount.
    if (auto shared = openTrash(top, {{".Trash", true, false}, {uid}, {"files"}}, roots_.uid, 0))
        trashes.push_back(std::move(*shared));
    if (auto personal = openTrash(top, {{".Trash-" + uid, false, true}, {"files"}}, roots_.uid, 0))
        trashes.push_back(std::move(*personal));
    return trashes;
}

std::optional<TrashFolder> StandardFolders::usableHomeTrash() const
{
    // The home trash may be a mount of its own; what it holds may not.
    return openTrash(roots_.dataHome, {{"Trash"}, {"files"}}, roots_.uid, 1);
}

std::vector<TrashFolder> StandardFolders::applicationTrashes() const
{
    std::vector<TrashFolder> trashes;
    const std::string &home = roots_.home;
    const auto documents = openTrash(home, {{"Library"}, {"Mobile Documents"}}, roots_.uid, 2);
    if (!documents)
        return trashes;
    // Listed only while it is still the folder checked.
    const std::unique_ptr<Catalog::Folder> folder = LinuxCatalog().open(documents->path);
    if (!folder || folder->device() != documents->root.device || folder->inode() != documents->root.inode)
        return trashes;
    std::vector<std::string> containers;
    std::vector<Catalog::Entry> batch;
    while (folder->read(batch, 256) > 0) {
        for (const Catalog::Entry &entry : batch)
            if (entry.isDirectory() || entry.isSymlink())
                containers.push_back(entry.name);
        batch.clear();
    }
    for (const std::string &container : containers)
        if (auto trash = openTrash(home, {{"Library"}, {"Mobile Documents"}, {container}, {".Trash"}}, roots_.uid, 3))
            trashes.push_back(std::move(*trash));
    return trashes;
}

std::string StandardFolders::mailAttachmentsFolder() const
{
    const std::string folder = roots_.tmpDir + "/mozilla_" + roots_.userName + "0";
    struct stat st {};
    const Found found = look(folder, st);
    if (found == Found::RealFolder && st.st_uid == roots_.uid)
        return folder;
    // In a shared /tmp anyone may make that name first: never take another user's folder.
    if (found != Found::Nothing)
        platform::log(QStringLiteral("Attachments folder skipped: %1 (a link, not a folder or not the user's)")
                          .arg(QString::fromLocal8Bit(folder.c_str())));
    return {};
}

} // namespace platform

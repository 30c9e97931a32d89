#include "platform/PackageDatabase.h"

#include "platform/Catalog.h"
#include "platform/RegularFile.h"

#include <QByteArrayList>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>

namespace platform {

namespace {

constexpr qint64 maxStatusBytes = 256 * 1024 * 1024;
constexpr qint64 maxListBytes = 64 * 1024 * 1024;

// Paragraphs of "Field: value" lines; a continuation line starts with a blank.
void readStatus(const QByteArray &text, std::unordered_map<std::string, PackageDatabase::Package> &packages)
{
    QByteArray name, status, essential, priority, version, installedSize;
    const auto finish = [&] {
        const QByteArrayList words = status.simplified().split(' ');
        if (!name.isEmpty() && words.size() == 3 && words[2] == "installed") {
            PackageDatabase::Package package;
            package.version = QString::fromUtf8(version);
            package.system =
                essential.trimmed() == "yes" || priority.trimmed() == "required" || priority.trimmed() == "important";
            package.installedBytes = installedSize.trimmed().toULongLong() * 1024;
            packages[name.toStdString()] = package;
        }
        name.clear(), status.clear(), essential.clear(), priority.clear(), version.clear(), installedSize.clear();
    };
    for (const QByteArray &line : text.split('\n')) {
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray field = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (field == "package")
            name = value;
        else if (field == "status")
            status = value;
        else if (field == "essential")
            essential = value;
        else if (field == "priority")
            priority = value;
        else if (field == "version")
            version = value;
        else if (field == "installed-size")
            installedSize = value;
    }
    finish();
}

constexpr std::string_view programFolders[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/games"};
constexpr std::string_view iconEndings[] = {".png", ".svg", ".svgz", ".xpm"};

// What a packaged file names that a user's own files may also be named after: a program's
// file name, an icon's name.
void noteName(std::string_view folder, std::string_view name, PackageDatabase::Package &package)
{
    if (std::find(std::begin(programFolders), std::end(programFolders), folder) != std::end(programFolders)) {
        package.programs.emplace_back(name);
        return;
    }
    if (!folder.starts_with("/usr/share/icons/") && folder != "/usr/share/pixmaps"
        && !folder.starts_with("/usr/share/pixmaps/"))
        return;
    for (const std::string_view ending : iconEndings)
        if (name.size() > ending.size() && name.ends_with(ending)) {
            const std::string_view icon = name.substr(0, name.size() - ending.size());
            if (std::find(package.icons.begin(), package.icons.end(), icon) == package.icons.end())
                package.icons.emplace_back(icon);
            return;
        }
}

// Resolves the folders dpkg lists below the root as realpath does, each from its parent's
// resolution: one lstat a folder, where realpath reads every component of every path again.
class FolderResolver {
public:
    explicit FolderResolver(std::string base) : base_(std::move(base)) {}

    // `spelledFolder` as a list spells it: empty for the root, else "/usr/share/...". A list's
    // lines go from folder to folder, so a folder known already is found without a copy.
    const std::string &resolve(std::string_view spelledFolder)
    {
        if (const auto found = resolved_.find(spelledFolder); found != resolved_.end())
            return found->second;
        const std::string folder(spelledFolder);
        const size_t slash = folder.rfind('/');
        const std::string leaf = folder.empty() ? std::string() : folder.substr(slash + 1);
        std::string resolved;
        if (leaf.empty() || leaf == "." || leaf == "..") {
            resolved = spelled(folder);
        } else {
            std::string below = joinPath(resolve(folder.substr(0, slash)), leaf);
            struct stat st {};
            if (::lstat(below.c_str(), &st) != 0)
                // Missing (dpkg may be told to leave out documentation and translations): kept
                // as spelled, as realpath leaves a path it cannot resolve. It would stop at the
                // same name, so it is asked only after another failure.
                resolved = errno == ENOENT || errno == ENOTDIR ? base_ + folder : spelled(folder);
            else if (S_ISLNK(st.st_mode))
                resolved = canonicalPath(below);
            else
                resolved = std::move(below);
        }
        return resolved_.emplace(folder, std::move(resolved)).first->second;
    }

private:
    std::string spelled(const std::string &folder) const
    {
        return canonicalPath(base_ + (folder.empty() ? "/" : folder));
    }

    struct TextHash {
        using is_transparent = void; // NOLINT(readability-identifier-naming): the name the standard looks for
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::string base_;
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> resolved_;
};

// A path and the name after its last slash, as joinPath put them together: a folder's key
// drops the one slash joinPath would not have doubled.
std::string_view folderKey(std::string_view folder)
{
    return !folder.empty() && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// What tells one reading of dpkg's database from the next: dpkg rewrites its status file and
// renames each package's lists into its info folder.
using Stamp = std::array<int64_t, 10>;

Stamp stampOf(const std::string &dpkg)
{
    Stamp stamp{};
    size_t at = 0;
    for (const char *name : {"/status", "/info"}) {
        struct stat st {};
        if (::stat((dpkg + name).c_str(), &st) == 0)
            for (const int64_t value : {int64_t(st.st_dev), int64_t(st.st_ino), int64_t(st.st_size),
                                        int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)})
                stamp[at++] = value;
        at = 5;
    }
    return stamp;
}

std::string dpkgFolder(const std::string &root)
{
    return (root == "/" ? std::string() : root) + "/var/lib/dpkg";
}

} // namespace

std::string canonicalPath(const std::string &path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

PackageDatabase PackageDatabase::read(const std::string &root, Catalog &catalog)
{
    PackageDatabase database;
    const std::string base = root == "/" ? std::string() : root;
    const std::string dpkg = dpkgFolder(root);
    if (const auto status = readRegularFile(dpkg + "/status", maxStatusBytes))
        readStatus(*status, database.packages_);
    if (database.packages_.empty())
        return database;

    auto info = catalog.open(dpkg + "/info", true);
    if (!info)
        return database;
    // Only the lists are read, and a link or anything else in a list's place is refused there.
    std::vector<std::string> entries;
    info->readNames(entries);
    FolderResolver resolver(base);
    std::unordered_map<std::string_view, uint32_t> folderIds; // by key, which lies in the resolver
    std::vector<std::pair<uint32_t, OwnedFile>> listed;
    constexpr std::string_view suffix = ".list";
    for (const std::string &file : entries) {
        if (file.size() <= suffix.size() || !file.ends_with(suffix))
            continue;
        const std::string package = file.substr(0, std::min(file.find(':'), file.size() - suffix.size()));
        const auto known = database.packages_.find(package);
        if (known == database.packages_.end())
            continue;
        const auto list = readRegularFile(dpkg + "/info/" + file, maxListBytes);
        if (!list)
            continue;
        // A list names a folder's files one after another: its resolution is looked up again
        // only when the folder changes.
        std::string_view lastFolder;
        uint32_t folderId = 0;
        bool folderKnown = false;
        for (std::string_view rest(list->constData(), size_t(list->size())); !rest.empty();) {
            const size_t newline = std::min(rest.find('\n'), rest.size());
            const std::string_view path = rest.substr(0, newline);
            rest.remove_prefix(std::min(newline + 1, rest.size()));
            const size_t slash = path.rfind('/');
            if (path.empty() || path[0] != '/' || slash + 1 == path.size())
                continue;
            const std::string_view folder = path.substr(0, slash);
            const std::string_view name = path.substr(slash + 1);
            if (!folderKnown || folder != lastFolder) {
                const std::string_view key = folderKey(resolver.resolve(folder));
                folderId = folderIds.try_emplace(key, uint32_t(folderIds.size())).first->second;
                lastFolder = folder;
                folderKnown = true;
            }
            listed.push_back({folderId, {uint32_t(database.names_.size()), uint32_t(name.size()), &known->first}});
            database.names_.append(name);
            noteName(folder, name, known->second);
        }
    }
    const auto ranges = database.indexFiles(listed, folderIds.size());
    for (const auto &[key, id] : folderIds)
        database.folders_.emplace(key, ranges[id]);
    return database;
}

// Grouped by folder in one counting pass, then each folder sorted by name; a stable sort keeps
// the package that listed a name first before the others.
std::vector<std::pair<uint32_t, uint32_t>>
PackageDatabase::indexFiles(const std::vector<std::pair<uint32_t, OwnedFile>> &listed, size_t folderCount)
{
    std::vector<uint32_t> starts(folderCount + 1, 0);
    for (const auto &[folder, file] : listed)
        ++starts[folder + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    files_.resize(listed.size());
    for (const auto &[folder, file] : listed)
        files_[next[folder]++] = file;
    std::vector<std::pair<uint32_t, uint32_t>> ranges(folderCount);
    for (size_t folder = 0; folder < folderCount; ++folder) {
        ranges[folder] = {starts[folder], starts[folder + 1]};
        std::stable_sort(files_.begin() + starts[folder], files_.begin() + starts[folder + 1],
                         [this](const OwnedFile &a, const OwnedFile &b) { return nameOf(a) < nameOf(b); });
    }
    return ranges;
}

std::shared_ptr<const PackageDatabase> PackageDatabase::shared(const std::string &root, Catalog &catalog)
{
    static std::mutex lock;
    static std::map<std::string, std::pair<Stamp, std::shared_ptr<const PackageDatabase>>> read;
    // Looked at before reading: a change made while the lists are read shows at the next ask.
    const Stamp stamp = stampOf(dpkgFolder(root));
    const std::lock_guard<std::mutex> hold(lock);
    auto &[readAt, database] = read[root];
    if (!database || readAt != stamp) {
        database = std::make_shared<const PackageDatabase>(PackageDatabase::read(root, catalog));
        readAt = stamp;
    }
    return database;
}

std::string PackageDatabase::ownerOf(const std::string &canonical) const
{
    const size_t slash = canonical.rfind('/');
    if (slash == std::string::npos)
        return {};
    const auto folder = folders_.find(std::string_view(canonical).substr(0, slash));
    if (folder == folders_.end())
        return {};
    const std::string_view name = std::string_view(canonical).substr(slash + 1);
    const auto begin = files_.begin() + folder->second.first;
    const auto end = files_.begin() + folder->second.second;
    const auto found = std::lower_bound(
        begin, end, name, [this](const OwnedFile &file, std::string_view wanted) { return nameOf(file) < wanted; });
    return found != end && nameOf(*found) == name ? *found->package : std::string();
}

std::unordered_set<std::string> PackageDatabase::stillInstalled(const std::string &root,
                                                                const std::vector<std::string> &names)
{
    std::unordered_map<std::string, Package> packages;
    if (const auto status = readRegularFile(dpkgFolder(root) + "/status", maxStatusBytes))
        readStatus(*status, packages);
    std::unordered_set<std::string> installed;
    for (const std::string &name : names)
        if (packages.count(name))
            installed.insert(name);
    return installed;
}

const PackageDatabase::Package *PackageDatabase::package(const std::string &name) const
{
    const auto found = packages_.find(name);
    return found == packages_.end() ? nullptr : &found->second;
}

} // namespace platform

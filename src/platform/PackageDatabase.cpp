#include "platform/PackageDatabase.h"

#include "platform/Catalog.h"
#include "platform/RegularFile.h"

#include <QByteArrayList>

#include <algorithm>

#include <climits>
#include <cstdlib>
#include <memory>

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

const std::string programFolders[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/games"};
const std::string iconEndings[] = {".png", ".svg", ".svgz", ".xpm"};

// What a packaged file names that a user's own files may also be named after: a program's
// file name, an icon's name.
void noteName(const std::string &folder, const std::string &name, PackageDatabase::Package &package)
{
    if (std::find(std::begin(programFolders), std::end(programFolders), folder) != std::end(programFolders)) {
        package.programs.push_back(name);
        return;
    }
    if (!folder.starts_with("/usr/share/icons/") && folder != "/usr/share/pixmaps"
        && !folder.starts_with("/usr/share/pixmaps/"))
        return;
    for (const std::string &ending : iconEndings)
        if (name.size() > ending.size() && name.ends_with(ending)) {
            const std::string icon = name.substr(0, name.size() - ending.size());
            if (std::find(package.icons.begin(), package.icons.end(), icon) == package.icons.end())
                package.icons.push_back(icon);
            return;
        }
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
    const std::string dpkg = base + "/var/lib/dpkg";
    if (const auto status = readRegularFile(dpkg + "/status", maxStatusBytes))
        readStatus(*status, database.packages_);
    if (database.packages_.empty())
        return database;

    auto info = catalog.open(dpkg + "/info", true);
    if (!info)
        return database;
    std::vector<Catalog::Entry> entries;
    std::vector<Catalog::Entry> batch;
    while (info->read(batch, 256) > 0) {
        entries.insert(entries.end(), batch.begin(), batch.end());
        batch.clear();
    }
    // Each folder resolved once: a package database lists some 100,000 files in far fewer folders.
    std::unordered_map<std::string, std::string> folders;
    const std::string suffix = ".list";
    for (const Catalog::Entry &entry : entries) {
        const std::string &file = entry.name;
        if (!entry.isRegular() || file.size() <= suffix.size()
            || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string package = file.substr(0, std::min(file.find(':'), file.size() - suffix.size()));
        const auto known = database.packages_.find(package);
        if (known == database.packages_.end())
            continue;
        const auto list = readRegularFile(dpkg + "/info/" + file, maxListBytes);
        if (!list)
            continue;
        for (const QByteArray &line : list->split('\n')) {
            const std::string path = line.toStdString();
            const size_t slash = path.find_last_of('/');
            if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size())
                continue;
            const std::string folder = path.substr(0, slash);
            auto resolved = folders.find(folder);
            if (resolved == folders.end())
                resolved = folders.emplace(folder, canonicalPath(base + (folder.empty() ? "/" : folder))).first;
            database.owners_.emplace(joinPath(resolved->second, path.substr(slash + 1)), package);
            noteName(folder, path.substr(slash + 1), known->second);
        }
    }
    return database;
}

std::string PackageDatabase::ownerOf(const std::string &canonical) const
{
    const auto found = owners_.find(canonical);
    return found == owners_.end() ? std::string() : found->second;
}

std::unordered_set<std::string> PackageDatabase::stillInstalled(const std::string &root,
                                                                const std::vector<std::string> &names)
{
    std::unordered_map<std::string, Package> packages;
    if (const auto status =
            readRegularFile((root == "/" ? std::string() : root) + "/var/lib/dpkg/status", maxStatusBytes))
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

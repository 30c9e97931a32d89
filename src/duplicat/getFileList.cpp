#include "duplicat/getFileList.h"

#include "platform/DisplayPath.h"
#include "platform/FolderWalk.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/Services.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <tuple>
#include <cstring>

namespace {

constexpr size_t kBatch = 512;

bool equalsIgnoringCase(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

getFileList::getFileList() : m_Manager(platform::services().catalog), m_Mounts(platform::services().mounts) {}

void getFileList::stopSearch()
{
    m_bStopSearch = true;
}

std::string getFileList::currentPath() const
{
    std::lock_guard lock(pathMutex_);
    return m_CurrentPath;
}

void getFileList::setCurrentPath(const std::string &path)
{
    std::lock_guard lock(pathMutex_);
    m_CurrentPath = path;
}

bool getFileList::isHiddenPath(const std::string &path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '.' && (i == 0 || path[i - 1] == '/'))
            return true;
    return false;
}

std::string getFileList::bundlePathOf(const std::string &path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // A component "<name>.app": a dot with something before it and "app" after it.
        if (end - start >= 5 && path[end - 4] == '.' && strncasecmp(path.c_str() + end - 3, "app", 3) == 0)
            return path.substr(0, end);
        start = end + 1;
    }
    return {};
}

bool getFileList::isSystemFolderName(const std::string &name)
{
    static const char *const kNames[] = {
        "Library", "Developer", "System", "Volumes", "bin", "sbin", "usr", "etc", "boot", "dev",
        "proc", "sys", "run", "var", "media", "mnt", "opt", "srv", "snap", "tmp", "lost+found"};
    if (strncasecmp(name.c_str(), "lib", 3) == 0) // lib, lib32, lib64, libx32
        return true;
    for (const char *n : kNames)
        if (equalsIgnoringCase(name, n))
            return true;
    return false;
}

bool getFileList::entersFolder(dev_t device, ino_t inode)
{
    if (pseudo_.contains(device))
        return false;
    // A folder reached a second time (a link or a bind mount) is not walked again.
    return visitedFolders_.insert({device, inode}).second;
}

bool getFileList::getListAtPath(const std::string &path, std::vector<FileItemPtr> &files,
                                std::vector<std::string> &bundles, uint64_t limit)
{
    m_bStopSearch = false;
    visitedFolders_.clear();
    pseudo_ = m_Mounts ? platform::PseudoFileSystems(*m_Mounts) : platform::PseudoFileSystems();
    // Each path is taken as the walk finds it, in the walk's order, rather than collected
    // first: the list of every path below a large folder would double what a search holds.
    Listing listing{files, bundles, limit, {bundles.begin(), bundles.end()}, {}, {}, files.size()};
    listing_ = &listing;
    const bool listed = collectTop(path);
    listing_ = nullptr;
    if (!listed)
        return false;
    if (stopped()) {
        // A stop ends the listing with nothing taken from it.
        files.resize(listing.first);
        bundles.resize(listing.firstBundle);
        return true;
    }

    // A file reached twice (a hard link, a bind mount) is one file, never its own copy: the
    // first place it was found in keeps it.
    auto &ids = listing.ids;
    std::sort(ids.begin(), ids.end(), [](const Listing::Id &a, const Listing::Id &b) {
        return std::tie(a.device, a.inode, a.index) < std::tie(b.device, b.inode, b.index);
    });
    const size_t first = listing.first;
    std::vector<char> again(files.size() - first, 0);
    for (size_t i = 1; i < ids.size(); ++i)
        if (ids[i].device == ids[i - 1].device && ids[i].inode == ids[i - 1].inode)
            again[ids[i].index - first] = 1;
    std::vector<Listing::Id>().swap(ids);
    size_t kept = first;
    for (size_t i = first; i < files.size(); ++i) {
        if (again[i - first])
            continue;
        platform::logDebug(QStringLiteral("file:%1 filesize:%2")
                               .arg(platform::displayPath(files[i]->filePathName))
                               .arg(files[i]->fileSize));
        files[kept++] = std::move(files[i]);
    }
    files.resize(kept);
    files.shrink_to_fit();
    return true;
}

void getFileList::take(std::string &&path, const platform::Catalog::Entry &entry)
{
    Listing &l = *listing_;
    if (!m_bSearchHiddenFile && isHiddenPath(path))
        return;
    const std::string bundle = bundlePathOf(path);
    if (!bundle.empty()) {
        if (entry.size > l.limit && !l.bundlePaths.count(bundle)) {
            l.bundlePaths.insert(bundle);
            platform::Catalog::Entry target;
            // The same bundle reached by two paths is one bundle, not two copies.
            if (m_Manager->stat(bundle, target, true) && !l.bundleIds.insert({target.device, target.inode}).second)
                return;
            l.bundles.push_back(bundle);
        }
        return;
    }
    if (!entry.isRegular() || entry.size <= l.limit)
        return;
    l.ids.push_back({entry.device, entry.inode, l.files.size()});
    auto item = std::make_shared<fileAttrbItem>();
    item->fileSize = entry.size;
    item->device = entry.device;
    item->inode = entry.inode;
    item->filePathName = std::move(path);
    item->ModificationDate = QDateTime::fromMSecsSinceEpoch(entry.modified / 1000000, Qt::UTC);
    l.files.push_back(std::move(item));
}

bool getFileList::collectTop(const std::string &path)
{
    // The chosen folder may be a link: it is resolved here, once. Nothing below is followed.
    auto top = m_Manager->open(path, true);
    if (!top || pseudo_.contains(top->device())) {
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                          .arg(QString::fromLocal8Bit(std::strerror(top ? ENOTDIR : errno))));
        return false;
    }
    visitedFolders_.insert({top->device(), top->inode()});
    setCurrentPath(path);

    platform::FolderWalk walk(std::move(top), path, kBatch);
    std::chrono::steady_clock::time_point shown; // the first folder is shown at once
    while (!stopped() && walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isRegular()) {
            take(walk.path(), entry);
            continue;
        }
        if (entry.isSymlink() && walk.depth() == 1) {
            // A link is not what it points to: listing its target would offer copies
            // outside the chosen folder, or the only copy.
            platform::Catalog::Entry target;
            if (!m_Manager->stat(walk.path(), target, true))
                platform::log(QStringLiteral("directory not exsts:%1").arg(platform::displayPath(walk.path())));
        }
        // Folders themselves are never listed, and with no size of their own they never name
        // a bundle either: only their contents are collected.
        if (!entry.isDirectory())
            continue;
        if ((!m_bSearchHiddenFile && entry.name[0] == '.')
            || (!m_bSearchSystemDirectory && walk.depth() == 1 && path == "/" && isSystemFolderName(entry.name))
            || !entersFolder(entry.device, entry.inode)) {
            walk.skip();
            continue;
        }
        // The folder being listed, for the page: a copy of a path as long as the tree is deep
        // for every folder would make a deep tree's walk quadratic.
        const auto now = std::chrono::steady_clock::now();
        if (now - shown >= std::chrono::milliseconds(20)) {
            shown = now;
            setCurrentPath(walk.path());
        }
    }
    if (walk.error()) {
        // Whatever could not be read is missing from the search: the log says so.
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(QString::fromLocal8Bit(std::strerror(walk.error())),
                               platform::displayPath(walk.errorPath())));
        if (walk.errorPath() == path)
            return false;
    }
    return true;
}

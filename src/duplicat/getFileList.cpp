#include "duplicat/getFileList.h"

#include "platform/DisplayPath.h"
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

void getFileList::full()
{
    if (!listing_->full) {
        listing_->full = true;
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                          .arg(QString::fromLocal8Bit(std::strerror(ENOMEM))));
    }
}

bool getFileList::entersFolder(dev_t device, ino_t inode)
{
    if (pseudo_.contains(device))
        return false;
    // A folder reached a second time (a link or a bind mount) is not walked again.
    return visitedFolders_.insert({device, inode}).second;
}

void FileList::reset(std::string top)
{
    top_ = std::move(top);
    folders_.assign(1, Folder{0, 0});
    files_.clear();
    names_.assign(1, '\0');
}

bool FileList::addFolder(uint32_t parent, const std::string &name, uint32_t &index)
{
    if (names_.size() + name.size() + 1 > kMostNameBytes || folders_.size() >= UINT32_MAX)
        return false;
    folders_.push_back(Folder{parent, uint32_t(names_.size())});
    names_.append(name.c_str(), name.size() + 1);
    index = uint32_t(folders_.size() - 1);
    return true;
}

bool FileList::addFile(uint32_t folder, const std::string &name, const platform::Catalog::Entry &entry)
{
    if (names_.size() + name.size() + 1 > kMostNameBytes)
        return false;
    files_.push_back(File{entry.size, entry.device, entry.inode, entry.modified, uint32_t(names_.size()), folder});
    names_.append(name.c_str(), name.size() + 1);
    return true;
}

void FileList::keepUnless(const std::vector<char> &drop)
{
    size_t kept = 0;
    for (size_t i = 0; i < files_.size(); ++i)
        if (!drop[i])
            files_[kept++] = files_[i];
    // Not shrunk to fit: a copy would hold the list twice at once, and the room past the end,
    // never written, takes no memory.
    files_.resize(kept);
}

void FileList::truncate(size_t files)
{
    files_.resize(files);
}

std::string FileList::relativePath(const File &file) const
{
    size_t length = std::strlen(name(file));
    for (uint32_t f = file.folder; f != 0; f = folders_[f].parent)
        length += std::strlen(names_.data() + folders_[f].name) + 1;
    std::string path(length, '/');
    size_t end = length;
    const auto put = [&](const char *part) {
        const size_t n = std::strlen(part);
        end -= n;
        std::memcpy(path.data() + end, part, n);
        --end; // the slash before it
    };
    put(name(file));
    for (uint32_t f = file.folder; f != 0; f = folders_[f].parent)
        put(names_.data() + folders_[f].name);
    return path;
}

std::string FileList::path(const File &file) const
{
    return platform::joinPath(top_, relativePath(file));
}

bool getFileList::getListAtPath(const std::string &path, FileList &files, std::vector<std::string> &bundles, uint64_t limit)
{
    m_bStopSearch = false;
    visitedFolders_.clear();
    pseudo_ = m_Mounts ? platform::PseudoFileSystems(*m_Mounts) : platform::PseudoFileSystems();
    files.reset(path);
    Listing listing{files, bundles, limit, {bundles.begin(), bundles.end()}, {}};
    listing_ = &listing;
    const bool listed = collectTop(path);
    listing_ = nullptr;
    if (!listed)
        return false;
    if (stopped()) {
        // A stop ends the listing with nothing taken from it.
        files.truncate(0);
        bundles.resize(listing.firstBundle);
        return true;
    }

    // A file reached twice (a hard link, a bind mount) is one file, never its own copy: the
    // first place it was found in keeps it.
    std::vector<uint32_t> order(files.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::tie(files[a].device, files[a].inode, a) < std::tie(files[b].device, files[b].inode, b);
    });
    std::vector<char> again(files.size(), 0);
    for (size_t i = 1; i < order.size(); ++i)
        if (files[order[i]].device == files[order[i - 1]].device && files[order[i]].inode == files[order[i - 1]].inode)
            again[order[i]] = 1;
    std::vector<uint32_t>().swap(order);
    files.keepUnless(again);
    if (platform::debugLogging())
        for (size_t i = 0; i < files.size(); ++i)
            platform::logDebug(QStringLiteral("file:%1 filesize:%2")
                                   .arg(platform::displayPath(files.path(files[i])))
                                   .arg(files[i].size));
    return true;
}

void getFileList::take(const platform::FolderWalk &walk)
{
    Listing &l = *listing_;
    const platform::Catalog::Entry &entry = walk.entry();
    const std::string &folder = walk.folderPath();
    if (!m_bSearchHiddenFile && (entry.name[0] == '.' || isHiddenPath(folder)))
        return;
    std::string bundle = bundlePathOf(folder);
    if (bundle.empty() && !bundlePathOf(entry.name).empty())
        bundle = walk.path();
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
    if (entry.size <= l.limit)
        return;
    if (!l.files.addFile(l.folderAt[walk.depth() - 1], entry.name, entry))
        full();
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
    listing_->files.setTopIdentity(top->device(), top->inode());
    setCurrentPath(path);

    platform::FolderWalk walk(std::move(top), path, kBatch);
    std::chrono::steady_clock::time_point shown; // the first folder is shown at once
    while (!stopped() && walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isRegular()) {
            take(walk);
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
        Listing &l = *listing_;
        l.folderAt.resize(walk.depth() + 1);
        if (!l.files.addFolder(l.folderAt[walk.depth() - 1], entry.name, l.folderAt[walk.depth()])) {
            full();
            walk.skip();
            continue;
        }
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

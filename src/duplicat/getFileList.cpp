#include "duplicat/getFileList.h"

#include "platform/Log.h"
#include "platform/Services.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <linux/magic.h>

namespace {

constexpr size_t kBatch = 512;

QString shown(const std::string &path)
{
    return QString::fromStdString(path);
}

bool equalsIgnoringCase(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// File systems that hold no user data and whose files can block or change the machine when
// read (/proc, /sys, /dev/pts and the like).
bool isPseudoFileSystem(const std::string &path)
{
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x19800202: // mqueue
    case HUGETLBFS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
        return true;
    default:
        return false;
    }
}

} // namespace

getFileList::getFileList() : m_Manager(platform::services().catalog) {}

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

bool getFileList::entersFolder(const std::string &path, dev_t device, dev_t parentDevice, ino_t inode)
{
    if (device != parentDevice && isPseudoFileSystem(path))
        return false;
    // A folder reached a second time (a link or a bind mount) is not walked again.
    return visitedFolders_.insert({device, inode}).second;
}

bool getFileList::getListAtPath(const std::string &path, std::vector<FileItemPtr> &files,
                                std::vector<std::string> &bundles, uint64_t limit)
{
    m_bStopSearch = false;
    visitedFolders_.clear();
    std::vector<Collected> collected;
    if (!collectTop(path, collected))
        return false;

    std::unordered_set<std::string> bundlePaths(bundles.begin(), bundles.end());
    std::unordered_set<Identity, IdentityHash> bundleIds;
    std::unordered_set<Identity, IdentityHash> fileIds;
    for (Collected &c : collected) {
        if (stopped())
            break;
        if (!m_bSearchHiddenFile && isHiddenPath(c.path))
            continue;
        const std::string bundle = bundlePathOf(c.path);
        if (!bundle.empty()) {
            if (c.size > limit && !bundlePaths.count(bundle)) {
                bundlePaths.insert(bundle);
                platform::Catalog::Entry target;
                // The same bundle reached by two paths is one bundle, not two copies.
                if (m_Manager->stat(bundle, target, true) && !bundleIds.insert({target.device, target.inode}).second)
                    continue;
                bundles.push_back(bundle);
            }
            continue;
        }
        if (!S_ISREG(c.mode) || c.size <= limit)
            continue;
        // A file reached twice (a hard link, a bind mount) is one file: never its own copy.
        if (!fileIds.insert({c.device, c.inode}).second)
            continue;
        platform::logDebug(QStringLiteral("file:%1 filesize:%2").arg(shown(c.path)).arg(c.size));
        auto item = std::make_shared<fileAttrbItem>();
        item->fileSize = c.size;
        item->fileName = c.path.substr(c.path.find_last_of('/') + 1);
        item->filePathName = std::move(c.path);
        item->ModificationDate = QDateTime::fromMSecsSinceEpoch(c.modified / 1000000, Qt::UTC);
        files.push_back(std::move(item));
    }
    return true;
}

bool getFileList::collectTop(const std::string &path, std::vector<Collected> &out)
{
    auto top = m_Manager->open(path, true);
    if (!top || isPseudoFileSystem(path)) {
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                          .arg(QString::fromLocal8Bit(std::strerror(top ? ENOTDIR : errno))));
        return false;
    }
    visitedFolders_.insert({top->device(), top->inode()});
    setCurrentPath(path);

    std::vector<platform::Catalog::Entry> batch;
    for (;;) {
        batch.clear();
        const int n = top->read(batch, kBatch);
        if (n < 0) {
            platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                              .arg(QString::fromLocal8Bit(std::strerror(-n))));
            return false;
        }
        if (n == 0)
            return true;
        for (platform::Catalog::Entry &entry : batch) {
            const std::string full = platform::joinPath(path, entry.name);
            const bool isLink = entry.isSymlink();
            if (isLink && !m_Manager->stat(full, entry, true)) {
                platform::log(QStringLiteral("directory not exsts:%1").arg(shown(full)));
                continue;
            }
            if (entry.isDirectory()) {
                if (!m_bSearchHiddenFile && isHiddenPath(full))
                    continue;
                if (!m_bSearchSystemDirectory && path == "/" && isSystemFolderName(entry.name))
                    continue;
                if (!entersFolder(full, entry.device, top->device(), entry.inode))
                    continue;
                auto folder = isLink ? m_Manager->open(full, true) : top->openChild(entry);
                if (!folder) {
                    platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
                    continue;
                }
                walk(*folder, full, entry.device, out);
            } else if (!isLink) {
                // A link to a file is not the file: listing it would offer the only copy.
                out.push_back({full, entry.size, entry.mode, entry.device, entry.inode, entry.modified});
            }
        }
    }
}

bool getFileList::walk(platform::Catalog::Folder &folder, const std::string &path, dev_t device,
                       std::vector<Collected> &out)
{
    if (stopped())
        return false;
    setCurrentPath(path);
    std::vector<platform::Catalog::Entry> batch;
    for (;;) {
        batch.clear();
        const int n = folder.read(batch, kBatch);
        if (n < 0) {
            platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                              .arg(QString::fromLocal8Bit(std::strerror(-n))));
            return false;
        }
        if (n == 0)
            break;
        for (const platform::Catalog::Entry &entry : batch) {
            if (entry.isSymlink())
                continue;
            std::string full = platform::joinPath(path, entry.name);
            if (entry.isDirectory()) {
                if (!entersFolder(full, entry.device, device, entry.inode))
                    continue;
                auto child = folder.openChild(entry);
                if (!child) {
                    platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
                    continue;
                }
                // Folders themselves are never listed, and with no size of their own they
                // never name a bundle either: only their contents are collected.
                walk(*child, full, entry.device, out);
            } else if (entry.isRegular()) {
                out.push_back({std::move(full), entry.size, entry.mode, entry.device, entry.inode, entry.modified});
            }
        }
    }
    return true;
}

/*
 * Finds folders whose contents are equal. Every file under each folder is listed with its size,
 * and the sizes are summed. Folders are then taken one at a time as probes. A folder joins a
 * probe's group when its total size matches and its files pair up one to one by size and digest.
 * m_StopSearch ends both loops. The current path, guarded by pathMutex_, and m_Progress are what
 * other threads read.
 */
#include "duplicat/FindDuplicateApp.h"

#include "duplicat/algorithm.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <algorithm>
#include <cstring>

std::string FindDuplicateApp::currentSearchFile() const
{
    std::lock_guard lock(pathMutex_);
    return m_CurrentSearchFile;
}

void FindDuplicateApp::setCurrent(const std::string &path)
{
    std::lock_guard lock(pathMutex_);
    m_CurrentSearchFile = path;
}

bool FindDuplicateApp::FindAppInArray(const std::vector<std::string> &paths, std::vector<AppGroup> &out)
{
    for (const std::string &path : paths) {
        if (m_StopSearch)
            break;
        auto item = std::make_shared<AppAttrbItem>();
        item->DirectoryPathName = path;
        item->DirectoryName = path.substr(path.find_last_of('/') + 1);
        // The path is shown while the folder is listed and cleared afterwards.
        setCurrent(path);
        if (InitInputAppDirectory(*item))
            m_AllAppItem.push_back(std::move(item));
        setCurrent({});
    }
    // Counts every given path, including folders that could not be opened, so those count as done
    // from the start.
    m_AppCount = paths.size();

    // Each probe leaves the list, and so do the folders it matches, so a folder lands in at most
    // one group. A group holds the matches in list order, then the probe last.
    while (!m_StopSearch && !m_AllAppItem.empty()) {
        AppItemPtr probe = m_AllAppItem.front();
        setCurrent(probe->DirectoryPathName);
        m_AllAppItem.erase(m_AllAppItem.begin());

        AppGroup group;
        for (const AppItemPtr &other : m_AllAppItem)
            if (other->DirectorySize == probe->DirectorySize && CompareDir(probe.get(), other.get()))
                group.push_back(other);
        if (!group.empty()) {
            std::erase_if(m_AllAppItem, [&](const AppItemPtr &item) {
                return std::find(group.begin(), group.end(), item) != group.end();
            });
            group.push_back(probe);
            out.push_back(std::move(group));
        }
        // Example: 4 paths, one unopenable, so 3 listed. After the first probe finds nothing, 2
        // remain: (4-2)*100/4 = 50.
        m_Progress = static_cast<uint32_t>((m_AppCount - m_AllAppItem.size()) * 100 / m_AppCount);
    }
    return true;
}

// The error text comes from errno as the catalog left it. DirectorySize is the sum of the listed
// file sizes.
bool FindDuplicateApp::InitInputAppDirectory(AppAttrbItem &item)
{
    auto folder = platform::services().catalog->open(item.DirectoryPathName, true);
    if (!folder) {
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    getAllFilePathName(*folder, item.DirectoryPathName, item);
    item.DirectorySize = 0;
    for (const fileAttrbItem &file : item.AllFileInDirectory)
        item.DirectorySize += file.fileSize;
    return true;
}

// Recurses into subfolders and reads entries in batches of up to 512. A link that resolves to a
// folder is skipped, so it is neither followed nor counted as a file. Any other entry is recorded
// with the size from its listing entry.
void FindDuplicateApp::getAllFilePathName(platform::Catalog::Folder &folder, const std::string &path,
                                          AppAttrbItem &item)
{
    std::vector<platform::Catalog::Entry> batch;
    while (folder.read(batch, 512) > 0) {
        for (const platform::Catalog::Entry &entry : batch) {
            std::string full = platform::joinPath(path, entry.name);
            if (entry.isDirectory()) {
                if (auto child = folder.openChild(entry))
                    getAllFilePathName(*child, full, item);
                continue;
            }
            platform::Catalog::Entry target;
            if (entry.isSymlink() && platform::services().catalog->stat(full, target, true) && target.isDirectory())
                continue;
            fileAttrbItem file;
            file.filePathName = std::move(full);
            file.fileSize = entry.size;
            item.AllFileInDirectory.push_back(std::move(file));
        }
        batch.clear();
    }
}

// Every file in both folders gets its 1024-byte digest first, with links followed. Each file of
// `a` then claims one unclaimed file of `b` with the same size and prefix digest. Whole-file
// digests are computed only for such pairs. Empty files have no whole digest, so both stay 0 and
// match. A claimed file cannot match again, so two equal files in `a` need two in `b`.
bool FindDuplicateApp::CompareDir(AppAttrbItem *a, AppAttrbItem *b)
{
    if (!a || !b || a->AllFileInDirectory.size() != b->AllFileInDirectory.size())
        return false;
    algorithm digester(&m_StopSearch, {.followLinks = true});
    // A digest that fails for a file with contents proves nothing: the bundles count as
    // different rather than equal.
    for (AppAttrbItem *bundle : {a, b})
        for (fileAttrbItem &file : bundle->AllFileInDirectory)
            if (!digester.getMD5_1K(file) && file.fileSize > 0)
                return false;

    std::vector<fileAttrbItem *> unmatched;
    for (fileAttrbItem &file : b->AllFileInDirectory)
        unmatched.push_back(&file);
    for (fileAttrbItem &file : a->AllFileInDirectory) {
        auto partner = unmatched.end();
        for (auto it = unmatched.begin(); it != unmatched.end(); ++it) {
            fileAttrbItem &other = **it;
            if (other.md5_1k != file.md5_1k || other.fileSize != file.fileSize)
                continue;
            if (file.fileSize > 0) {
                // For a file with contents, a failed whole digest makes the folders count as
                // different.
                if (file.md5 == 0 && !digester.getMD5(file))
                    return false;
                if (other.md5 == 0 && !digester.getMD5(other))
                    return false;
            }
            if (other.md5 == file.md5) {
                partner = it;
                break;
            }
        }
        if (partner == unmatched.end())
            return false;
        unmatched.erase(partner);
    }
    return true;
}

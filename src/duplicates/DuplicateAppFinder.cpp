#include "duplicates/DuplicateAppFinder.h"

#include "duplicates/Digester.h"
#include "platform/DisplayPath.h"
#include "platform/FolderWalk.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <algorithm>

DuplicateAppFinder::DuplicateAppFinder(const DuplicateCleanerDeps &deps) : catalog_(deps.catalog) {}

std::string DuplicateAppFinder::currentSearchFile() const
{
    std::lock_guard lock(pathMutex_);
    return m_CurrentSearchFile;
}

void DuplicateAppFinder::setCurrent(const std::string &path)
{
    std::lock_guard lock(pathMutex_);
    m_CurrentSearchFile = path;
}

bool DuplicateAppFinder::FindAppInArray(const std::vector<std::string> &paths, std::vector<AppGroup> &out)
{
    for (const std::string &path : paths) {
        if (m_StopSearch)
            break;
        auto item = std::make_shared<AppRecord>();
        item->DirectoryPathName = path;
        item->DirectoryName = path.substr(path.find_last_of('/') + 1);
        setCurrent(path);
        if (InitInputAppDirectory(*item))
            m_AllAppItem.push_back(std::move(item));
        setCurrent({});
    }
    m_AppCount = paths.size();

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
        m_Progress = static_cast<uint32_t>((m_AppCount - m_AllAppItem.size()) * 100 / m_AppCount);
    }
    return true;
}

bool DuplicateAppFinder::InitInputAppDirectory(AppRecord &item)
{
    auto folder = catalog_->open(item.DirectoryPathName, true);
    if (!folder) {
        const int error = errno;
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(platform::errnoText(error), platform::displayPath(item.DirectoryPathName)));
        return false;
    }
    platform::FolderWalk walk(std::move(folder), item.DirectoryPathName, 512);
    while (!m_StopSearch && walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isDirectory())
            continue;
        // A link is an entry of its own, equal to another link with the same target; it is
        // never followed.
        FileRecord file;
        file.filePathName = walk.path();
        file.fileSize = entry.size;
        file.isLink = entry.isSymlink();
        item.AllFileInDirectory.push_back(std::move(file));
    }
    if (walk.error()) {
        // Two bundles can only be proven equal by everything they hold: one that cannot be
        // read completely is no copy of anything.
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(platform::errnoText(walk.error().error), platform::displayPath(walk.error().path)));
        return false;
    }
    // In name order, so that two bundles are compared name by name in one pass.
    std::sort(item.AllFileInDirectory.begin(), item.AllFileInDirectory.end(),
              [](const FileRecord &a, const FileRecord &b) { return a.filePathName < b.filePathName; });
    item.DirectorySize = 0;
    for (const FileRecord &file : item.AllFileInDirectory)
        item.DirectorySize += file.fileSize;
    return true;
}

bool DuplicateAppFinder::CompareDir(AppRecord *a, AppRecord *b)
{
    if (!a || !b || a->AllFileInDirectory.size() != b->AllFileInDirectory.size())
        return false;
    const size_t count = a->AllFileInDirectory.size();
    const auto relative = [](const AppRecord &bundle, const FileRecord &file) {
        return std::string_view(file.filePathName).substr(bundle.DirectoryPathName.size());
    };
    // Names, kinds and sizes first: they cost no read.
    for (size_t i = 0; i < count; ++i) {
        const FileRecord &x = a->AllFileInDirectory[i];
        const FileRecord &y = b->AllFileInDirectory[i];
        if (relative(*a, x) != relative(*b, y) || x.fileSize != y.fileSize || x.isLink != y.isLink)
            return false;
    }
    Digester digester(&m_StopSearch);
    std::vector<char> same;
    for (size_t i = 0; i < count; ++i) {
        FileRecord &x = a->AllFileInDirectory[i];
        FileRecord &y = b->AllFileInDirectory[i];
        if (x.isLink) {
            if (catalog_->readLink(x.filePathName) != catalog_->readLink(y.filePathName))
                return false;
            continue;
        }
        if (x.fileSize == 0)
            continue;
        if (x.crc != 0 && y.crc != 0 && x.crc != y.crc)
            return false;
        if (!digester.computeHeadCrc(x) || !digester.computeHeadCrc(y) || x.headCrc != y.headCrc)
            return false;
        // A digest that fails for a file with contents proves nothing: the bundles count as
        // different rather than equal.
        if (!digester.compareContents(x, {&y}, same) || !same[0])
            return false;
    }
    return true;
}

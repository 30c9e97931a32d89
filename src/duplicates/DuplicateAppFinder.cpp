/*
 * Groups application bundles whose contents are equal. findAppInList first lists each path into a
 * record of its files, sorted by name, and their total size. It then takes the records front to
 * back as probes and compares each with the remaining records of equal total size through
 * compareDir. Matches leave the list with their probe, so a bundle lands in at most one group.
 * Progress and the current path are read from other threads through an atomic and a mutex.
 */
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
    return currentSearchFile_;
}

void DuplicateAppFinder::setCurrent(const std::string &path)
{
    std::lock_guard lock(pathMutex_);
    currentSearchFile_ = path;
}

bool DuplicateAppFinder::findAppInList(const std::vector<std::string> &paths, std::vector<AppGroup> &out)
{
    for (const std::string &path : paths) {
        if (stopSearch_)
            break;
        auto item = std::make_shared<AppRecord>();
        item->directoryPathName = path;
        // With no '/' in the path, npos + 1 wraps to 0 and the whole path becomes the name.
        item->directoryName = path.substr(path.find_last_of('/') + 1);
        setCurrent(path);
        if (initInputAppDirectory(*item))
            allAppItems_.push_back(std::move(item));
        setCurrent({});
    }
    // Every path counts, including those that failed to list, so progress reaches 100 once the
    // list empties. An empty paths list never divides by zero, since the loop below does not run.
    appCount_ = paths.size();

    while (!stopSearch_ && !allAppItems_.empty()) {
        AppItemPtr probe = allAppItems_.front();
        setCurrent(probe->directoryPathName);
        allAppItems_.erase(allAppItems_.begin());

        // A group holds the matches and then the probe, last. Only records of equal total size are
        // compared at all.
        AppGroup group;
        for (const AppItemPtr &other : allAppItems_)
            if (other->directorySize == probe->directorySize && compareDir(probe.get(), other.get()))
                group.push_back(other);
        if (!group.empty()) {
            std::erase_if(allAppItems_, [&](const AppItemPtr &item) {
                return std::find(group.begin(), group.end(), item) != group.end();
            });
            group.push_back(probe);
            out.push_back(std::move(group));
        }
        // For example, 4 paths with 2 records left give (4 - 2) * 100 / 4 = 50.
        progress_ = static_cast<uint32_t>((appCount_ - allAppItems_.size()) * 100 / appCount_);
    }
    return true;
}

bool DuplicateAppFinder::initInputAppDirectory(AppRecord &item)
{
    auto folder = catalog_->open(item.directoryPathName, true);
    if (!folder) {
        const int error = errno;
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(platform::errnoText(error), platform::displayPath(item.directoryPathName)));
        return false;
    }
    platform::FolderWalk walk(std::move(folder), item.directoryPathName, 512);
    while (!stopSearch_ && walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isDirectory())
            continue;
        // A link is an entry of its own, equal to another link with the same target; it is
        // never followed.
        FileRecord file;
        file.filePathName = walk.path();
        file.fileSize = entry.size;
        file.isLink = entry.isSymlink();
        item.allFilesInDirectory.push_back(std::move(file));
    }
    if (walk.error()) {
        // Two bundles can only be proven equal by everything they hold: one that cannot be
        // read completely is no copy of anything.
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(platform::errnoText(walk.error().error), platform::displayPath(walk.error().path)));
        return false;
    }
    // In name order, so that two bundles are compared name by name in one pass.
    std::sort(item.allFilesInDirectory.begin(), item.allFilesInDirectory.end(),
              [](const FileRecord &a, const FileRecord &b) { return a.filePathName < b.filePathName; });
    item.directorySize = 0;
    for (const FileRecord &file : item.allFilesInDirectory)
        item.directorySize += file.fileSize;
    return true;
}

bool DuplicateAppFinder::compareDir(AppRecord *a, AppRecord *b)
{
    if (!a || !b || a->allFilesInDirectory.size() != b->allFilesInDirectory.size())
        return false;
    const size_t count = a->allFilesInDirectory.size();
    const auto relative = [](const AppRecord &bundle, const FileRecord &file) {
        // Strips the bundle's own path, so bundles in different places compare by name within the
        // bundle. Sorting by full path already gives this order, since all files share that
        // prefix.
        return std::string_view(file.filePathName).substr(bundle.directoryPathName.size());
    };
    // Names, kinds and sizes first: they cost no read.
    for (size_t i = 0; i < count; ++i) {
        const FileRecord &x = a->allFilesInDirectory[i];
        const FileRecord &y = b->allFilesInDirectory[i];
        if (relative(*a, x) != relative(*b, y) || x.fileSize != y.fileSize || x.isLink != y.isLink)
            return false;
    }
    // A new digester for each call is stopped by the search's flag. The crc values compareContents
    // stores stay in the file records, so a later comparison of the same bundle can reject a
    // differing file without reading it.
    Digester digester(&stopSearch_);
    std::vector<char> same;
    for (size_t i = 0; i < count; ++i) {
        FileRecord &x = a->allFilesInDirectory[i];
        FileRecord &y = b->allFilesInDirectory[i];
        // A link matches only when both targets read back as the same text; the target itself is
        // never read.
        if (x.isLink) {
            if (catalog_->readLink(x.filePathName) != catalog_->readLink(y.filePathName))
                return false;
            continue;
        }
        // Sizes already match here. An empty file has nothing to compare, and compareContents
        // would answer no for it.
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

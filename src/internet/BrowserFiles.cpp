/*
 * Provides file-system helpers built on platform::LinuxCatalog: sizing a path, listing a folder's
 * names in sorted order, picking entries by part of their name, and testing whether a path is
 * there without following a link. entriesContaining is built on getAllFileWithPath; the other
 * helpers stand alone.
 */
#include "internet/BrowserFiles.h"

#include "platform/Catalog.h"
#include "platform/FolderWalk.h"

#include <algorithm>
#include <sys/stat.h>

namespace BrowserFiles {

int64_t fileSizeWithPath(const std::string &path)
{
    // Another file system mounted below is not ours to size.
    platform::LinuxCatalog catalog(platform::Mounts::Stay);
    platform::Catalog::Entry top;
    // A path that cannot be stat'ed sizes as 0.
    if (path.empty() || !catalog.stat(path, top))
        return 0;
    if (!top.isDirectory())
        return int64_t(top.size);
    auto folder = catalog.open(path);
    if (!folder)
        return 0;
    int64_t total = 0;
    platform::IdentitySet counted;
    platform::FolderWalk walk(std::move(folder), path);
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        // An inode with more than one link is counted only for its first name: two names of one 4
        // KiB file add 4 KiB, not 8. Inodes with a single link skip the set.
        if (!entry.isDirectory() && (entry.links <= 1 || counted.insert({entry.device, entry.inode}).second))
            total += int64_t(entry.size);
    }
    return total;
}

std::optional<std::vector<std::string>> getAllFileWithPath(const std::string &path)
{
    // A single space is treated like no path at all.
    if (path.empty() || path == " ")
        return std::nullopt;
    const std::unique_ptr<platform::Catalog::Folder> folder = platform::LinuxCatalog().open(path);
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    folder->readNames(names);
    // Sorted in std::string byte order, so the result does not depend on the order the file system
    // lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> entriesContaining(const std::string &folder, const std::string &part)
{
    std::vector<std::string> paths;
    if (const auto names = getAllFileWithPath(folder)) {
        for (const std::string &name : *names)
            if (name.find(part) != std::string::npos)
                paths.push_back(folder.ends_with('/') ? folder + name : folder + '/' + name);
    }
    return paths;
}

bool exists(const std::string &path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present.
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

} // namespace BrowserFiles

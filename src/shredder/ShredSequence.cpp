#include "shredder/ShredSequence.h"

#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/FolderWalk.h"
#include "platform/OpenBelow.h"

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool isRealFolder(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ShredItem buildFileObj(std::string path, const platform::Catalog::Entry &entry, std::optional<ItemPlace> place)
{
    ShredItem item;
    item.name = platform::displayPath(entry.name);
    item.url = std::move(path);
    item.size = entry.isRegular() ? int64_t(entry.size) : 0; // the data there is to shred
    item.isDir = true;                                       // the engine looks at every path itself
    item.place = place;
    return item;
}

} // namespace

void ShredSequence::enumerateWithFileObjects(const ShredItem &row, std::vector<ShredItem> &arr,
                                             std::set<std::string> &seen)
{
    // Only the folder that was chosen is listed; in its place the row fails by itself.
    if (!row.place)
        return;
    std::string name;
    struct stat now {};
    const platform::Fd parent(row.place->openFolder(row.url, name, now));
    if (!parent.ok())
        return;
    // The chosen folder may be a mount of its own; below it, only its own mount is entered.
    const platform::LinuxCatalog catalog(platform::Mounts::Stay);
    auto top = catalog.adopt(platform::openBelow(parent.get(), name, O_RDONLY | O_DIRECTORY, platform::Mounts::Cross));
    if (!top || top->device() != now.st_dev || top->inode() != now.st_ino)
        return;
    // The way back up is checked against each folder's identity: a folder moved meanwhile ends
    // the walk, and what is listed so far is all the run gets.
    platform::FolderWalk walk(std::move(top), row.url);
    walk.visitFoldersAfter();
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        std::string path = walk.path();
        // A folder whose entries' paths could pass the system's limit is one item, which the
        // erase tool takes whole through descriptors: no path of the run is ever that long,
        // and a deep chain does not fill memory with ever longer paths.
        const bool whole = entry.isDirectory() && path.size() + 1 + NAME_MAX >= PATH_MAX;
        if (entry.isDirectory() && !walk.leaving()) {
            if (whole)
                walk.skip();
            continue; // given again after its content
        }
        if (seen.insert(path).second) {
            arr.push_back(buildFileObj(std::move(path), entry, ItemPlace::recordIn(walk.descriptor(), entry.name)));
            arr.back().wholeFolder = whole;
        }
    }
}

std::vector<ShredItem> ShredSequence::build(const std::vector<ShredItem> &rows)
{
    std::vector<ShredItem> sequence;
    std::set<std::string> seen;
    for (const ShredItem &row : rows) {
        if (!row.isSelect)
            continue;
        if (row.isDir && !row.name.endsWith(".app") && isRealFolder(row.url))
            enumerateWithFileObjects(row, sequence, seen);
        if (seen.insert(row.url).second)
            sequence.push_back(row);
    }
    return sequence;
}

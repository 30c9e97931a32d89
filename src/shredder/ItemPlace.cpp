/*
 * Records the identity of an item and of its parent folder as device, inode and mount id, and
 * later reopens the path and checks each again. record opens the parent without following links
 * and hands over to recordIn. openFolder redoes that walk and compares the folder, then the item,
 * setting errno to tell which check failed. toolOption and fromToolOption carry the six numbers to
 * the erase tool as one colon-separated argument.
 */
#include "shredder/ItemPlace.h"

#include "platform/Fd.h"
#include "platform/OpenBelow.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using platform::Fd;

std::optional<ItemPlace> ItemPlace::recordIn(int folder, const std::string &name)
{
    struct stat folderStat {};
    if (fstat(folder, &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
        return std::nullopt;
    // O_PATH with O_NOFOLLOW records a link itself rather than its target, and needs no read
    // permission on the item.
    const Fd item(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!item.ok() || fstat(item.get(), &st) != 0)
        return std::nullopt;
    return ItemPlace{folderStat.st_dev, folderStat.st_ino, platform::mountIdOf(folder),
                     st.st_dev,         st.st_ino,         platform::mountIdOf(item.get())};
}

std::optional<ItemPlace> ItemPlace::record(const std::string &path)
{
    std::string name;
    const Fd folder(platform::openParentNoFollow(path, name));
    if (!folder.ok())
        return std::nullopt;
    return recordIn(folder.get(), name);
}

int ItemPlace::openFolder(const std::string &path, std::string &name, struct stat &now) const
{
    Fd folder(platform::openParentNoFollow(path, name));
    if (!folder.ok())
        return -1; // ELOOP or ENOTDIR for a link among the folders, ENOENT when gone
    struct stat folderStat {};
    if (fstat(folder.get(), &folderStat) != 0)
        return -1;
    // The folder is checked before the item is opened, so a swapped folder is reported as ESTALE
    // before the item is looked at.
    if (folderStat.st_dev != folderDevice || folderStat.st_ino != folderInode) {
        errno = ESTALE;
        return -1;
    }
    if (platform::mountIdOf(folder.get()) != folderMount) {
        errno = EXDEV;
        return -1;
    }
    const Fd item(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!item.ok() || fstat(item.get(), &now) != 0)
        return -1;
    if (now.st_dev != device || now.st_ino != inode) {
        errno = ESTALE;
        return -1;
    }
    if (platform::mountIdOf(item.get()) != mount) {
        errno = EXDEV;
        return -1;
    }
    // Ownership of the descriptor passes to the caller, who must close it; otherwise Fd would
    // close it here.
    return folder.release();
}

std::string ItemPlace::toolOption() const
{
    return "--in=" + std::to_string(folderDevice) + ':' + std::to_string(folderInode) + ':'
           + std::to_string(folderMount) + ':' + std::to_string(device) + ':' + std::to_string(inode) + ':'
           + std::to_string(mount);
}

std::optional<ItemPlace> ItemPlace::fromToolOption(const std::string &option)
{
    uintmax_t fields[6];
    char extra = 0;
    // The trailing %c catches extra text: "--in=1:2:3:4:5:6" fills six fields, while
    // "--in=1:2:3:4:5:6x" fills seven and is refused.
    if (std::sscanf(option.c_str(), "--in=%ju:%ju:%ju:%ju:%ju:%ju%c", &fields[0], &fields[1], &fields[2], &fields[3],
                    &fields[4], &fields[5], &extra)
        != 6)
        return std::nullopt;
    return ItemPlace{static_cast<dev_t>(fields[0]), static_cast<ino_t>(fields[1]), fields[2],
                     static_cast<dev_t>(fields[3]), static_cast<ino_t>(fields[4]), fields[5]};
}

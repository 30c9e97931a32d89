#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Who an item of the File Shredder and the folder holding it were when the item was chosen:
// device, inode and mount of each. An erase reaches the item only through that same folder,
// opened without following links, and only while both are still the ones recorded, so a
// folder swapped for a link or a file system mounted over the path after the choice leaves
// whatever is found there now untouched.
struct ItemPlace {
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    uint64_t folderMount = 0;
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mount = 0;

    // Records the item at `path` (an absolute path; the item itself is not followed when it
    // is a link); nothing when it or its folder cannot be reached without a link.
    static std::optional<ItemPlace> record(const std::string &path);
    // Records the entry `name` of the open folder `folder`.
    static std::optional<ItemPlace> recordIn(int folder, const std::string &name);

    // Opens the folder holding `path` (O_PATH) after checking that it and the item in it are
    // the ones recorded; `name` gets the item's name and `now` what is there. -1 with errno:
    // ENOENT when the item is gone, ESTALE when the folder or the item is not the one
    // recorded, EXDEV when either now lies on another mount.
    int openFolder(const std::string &path, std::string &name, struct stat &now) const;

    // The erase tool's "--in=" option that asks it to check the same, and back.
    std::string toolOption() const;
    static std::optional<ItemPlace> fromToolOption(const std::string &option);

    bool operator==(const ItemPlace &) const = default;
};

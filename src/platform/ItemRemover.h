#pragma once

#include "platform/Catalog.h"
#include "platform/PathError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace platform {

// Who a scan's root folder was when the scan opened it. Removals below the root are refused
// when the folder found at `path` is not this one any more (a link swapped in, a folder
// replaced, another volume mounted there). Plain POSIX: the administrator's helper uses it.
struct RemovalRoot {
    std::string path; // as the scan spelled it; item paths start with it
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mountId = 0;

    // Records the folder open at `fd` under the name `path`; nothing when `fd` is not a folder.
    static std::optional<RemovalRoot> fromFd(int fd, std::string path);
    // Opens `path` once (a link there is resolved, as a chosen folder may be one) and records it.
    static std::optional<RemovalRoot> open(const std::string &path);
    // The folder that holds this root now, found from the root itself after its identity
    // was checked; nothing when the root is not what was recorded.
    std::optional<RemovalRoot> parent() const;

    bool operator==(const RemovalRoot &) const = default;
};

// Who an item was when a scan saw it: a removal that is given one refuses an item that has
// changed since (ESTALE). A freed inode number goes at once to the next new item on some file
// systems, so the birth time (where statx reports one) or, for a folder, the inode generation
// tells a new item from the one seen; for a file the size and times also tell one rewritten
// in place. A folder stays the same folder while its content changes: only who it is counts.
// Where a folder has neither birth time nor generation, the device, inode and type are all
// there is to go by.
struct ItemIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<uint64_t> size;       // files only
    mode_t type = 0;                    // the S_IFMT bits seen; 0 when not recorded
    std::optional<int64_t> modified;    // files only: last modification, nanoseconds since the epoch
    std::optional<int64_t> changed;     // files only: last status change, nanoseconds since the epoch
    std::optional<int64_t> born;        // birth, nanoseconds since the epoch
    std::optional<uint32_t> generation; // folders only, where no birth time is kept

    // All a listing tells of the entry; a folder's generation is the walk's to add, from the
    // folder it holds open.
    static ItemIdentity of(const Catalog::Entry &entry);

    // What statx says of the item now (asked with STATX_BTIME) is still who was seen; a
    // folder's generation is not looked at.
    bool matches(const struct statx &now) const;
    // The same of a folder open at `fd`, its generation included.
    bool matchesFolder(int fd) const;
};

// One entry a folder removal took away (or found gone): the folder that held it and its name.
struct RemovedEntry {
    ino_t folder; // on the item's device: a removal never leaves its mount
    const std::string &name;
};

// What the caller of a removal may ask of it besides the item.
struct RemovalWatch {
    // Asked between the entries of a folder item: once it answers true the removal ends there,
    // what was not removed yet stays, and the removal answers ECANCELED.
    std::function<bool()> stopped;
    // Told of each entry inside a folder item that is gone, for a caller that shows what is
    // left of an item that stayed.
    std::function<void(const RemovedEntry &entry)> removed;
};

// Removes an item below a recorded root: a file, a link (as a link) or a folder with all it
// holds. Every folder from the root down is opened without following links and without
// leaving the root's mount; inside a folder item nothing on another mount is touched (such a
// folder is left and the item is not removed). Iterative, with a bounded number of open
// descriptors, so any depth works within a small descriptor limit.
class ItemRemover {
public:
    // For the user's own removals: folders of the user inside the item get their owner rights
    // back where missing rights keep their entries from being removed; modes changed are put
    // back on whatever remains after a failure. `onFailure` gets each change that failed, with
    // the folder it was meant for.
    void makeOwnFoldersDeletable(std::function<void(const PathError &error)> onFailure);

    // Stops and is told of progress as `watch` says.
    void setWatch(RemovalWatch watch) { watch_ = std::move(watch); }

    // Nothing when the item is gone afterwards (also when it was never there), else the first
    // failure and where it was met: the root, the item, or what inside a folder item could not
    // be removed. ESTALE when the root or the item is not who was recorded, ELOOP or ENOTDIR
    // for a link among the folders, EXDEV for another mount, EINVAL for an item that is not
    // strictly below the root or has "." or ".." parts, ECANCELED when stopped, EEXIST for an
    // item still there although nothing failed.
    PathError remove(const RemovalRoot &root, const std::string &itemPath,
                     const std::optional<ItemIdentity> &expected = std::nullopt) const;

private:
    bool fixOwnFolders_ = false;
    std::function<void(const PathError &)> onFixFailure_;
    RemovalWatch watch_;
};

// What is at `itemPath` below the root, reached the way a removal reaches it: nothing with
// `out` filled, ENOENT when nothing is there, else what stopped the walk (at the root when
// the root is not who was recorded, else at the item).
PathError lookBelow(const RemovalRoot &root, const std::string &itemPath, struct stat &out);
// The same with statx, which tells the birth time where the file system keeps one.
PathError lookBelow(const RemovalRoot &root, const std::string &itemPath, struct statx &out);

} // namespace platform

#pragma once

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
// changed since (ESTALE). Inode numbers are reused at once by some file systems, so the type
// and, for a file, the size tell a new item from the one seen; the times, where recorded,
// tell a file rewritten in place.
struct ItemIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<uint64_t> size;    // files only
    mode_t type = 0;                 // the S_IFMT bits seen; 0 when not recorded
    std::optional<int64_t> modified; // last modification, nanoseconds since the epoch
    std::optional<int64_t> changed;  // last status change, nanoseconds since the epoch

    // What lstat says of the item now is still who was seen.
    bool matches(const struct stat &now) const;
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

    // Nothing when the item is gone afterwards (also when it was never there), else the first
    // failure and where it was met: the root, the item, or what inside a folder item could not
    // be removed. ESTALE when the root or the item is not who was recorded, ELOOP or ENOTDIR
    // for a link among the folders, EXDEV for another mount, EINVAL for an item that is not
    // strictly below the root or has "." or ".." parts, EEXIST for an item still there
    // although nothing failed.
    PathError remove(const RemovalRoot &root, const std::string &itemPath,
                     const std::optional<ItemIdentity> &expected = std::nullopt) const;

private:
    bool fixOwnFolders_ = false;
    std::function<void(const PathError &)> onFixFailure_;
};

// What is at `itemPath` below the root, reached the way a removal reaches it: nothing with
// `out` filled, ENOENT when nothing is there, else what stopped the walk (at the root when
// the root is not who was recorded, else at the item).
PathError lookBelow(const RemovalRoot &root, const std::string &itemPath, struct stat &out);

} // namespace platform

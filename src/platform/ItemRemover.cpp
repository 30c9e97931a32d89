#include "platform/ItemRemover.h"

#include "platform/Fd.h"
#include "platform/OpenBelow.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// Open folders a removal keeps at most; deeper ones are reopened from below through "..".
constexpr size_t kMaxOpenLevels = 16;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mountId = 0;
    mode_t mode = 0;
    uid_t owner = 0;
};

bool identify(int fd, Identity &out)
{
    struct statx stx {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &stx) != 0)
        return false;
    out.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    out.inode = stx.stx_ino;
    out.mode = stx.stx_mode;
    out.owner = stx.stx_uid;
    out.mountId = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : mountIdOf(fd);
    return true;
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

std::string withoutTrailingSlashes(const std::string &path)
{
    const size_t end = path.find_last_not_of('/');
    return end == std::string::npos ? std::string("/") : path.substr(0, end + 1);
}

// Opens a folder by a path of any length; links along it are resolved, as they are for a
// root a user chose. Only the identity check afterwards makes the result trustworthy.
int openAnyLength(const std::string &path)
{
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != ENAMETOOLONG || path.empty() || path[0] != '/')
        return fd;
    Fd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t pos = 0;
    while (at.ok() && pos < path.size()) {
        while (pos < path.size() && path[pos] == '/')
            ++pos;
        const size_t end = std::min(path.find('/', pos), path.size());
        if (end > pos)
            at.reset(openat(at.get(), path.substr(pos, end - pos).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        pos = end;
    }
    return at.release();
}

// Splits the part of `item` below `root` into names; false when it is not strictly below or
// has an empty, "." or ".." part.
bool splitBelow(const std::string &root, const std::string &item, std::vector<std::string> &parts)
{
    const std::string base = withoutTrailingSlashes(root);
    const std::string prefix = base == "/" ? base : base + "/";
    if (item.size() <= prefix.size() || item.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t pos = prefix.size();
    while (pos < item.size()) {
        const size_t end = std::min(item.find('/', pos), item.size());
        const std::string part = item.substr(pos, end - pos);
        if (part == "." || part == "..")
            return false;
        if (!part.empty())
            parts.push_back(part);
        pos = end + 1;
    }
    return !parts.empty();
}

// The recorded root, reopened; ESTALE in `error` when the folder there is not the recorded one.
Fd openRoot(const RemovalRoot &root, Identity &identity, int &error)
{
    Fd fd(openAnyLength(root.path));
    if (!fd.ok()) {
        error = errno;
        return fd;
    }
    if (!identify(fd.get(), identity)) {
        error = errno;
        return Fd();
    }
    if (identity.device != root.device || identity.inode != root.inode
        || (root.mountId && identity.mountId && identity.mountId != root.mountId)) {
        error = ESTALE;
        return Fd();
    }
    error = 0;
    return fd;
}

// Opens the folders `parts[0 .. count)` below `at`, never through a link or onto another mount.
Fd openFoldersBelow(int at, const std::vector<std::string> &parts, size_t count, int &error)
{
    std::string joined;
    for (size_t i = 0; i < count; ++i)
        joined += (i ? "/" : "") + parts[i];
    Fd fd(count == 0 ? fcntl(at, F_DUPFD_CLOEXEC, 0) : openBelow(at, joined, O_PATH | O_DIRECTORY, Mounts::Stay));
    error = fd.ok() ? 0 : errno;
    return fd;
}

// The folder that holds the item, reached from the verified root.
Fd openParent(const RemovalRoot &root, const std::string &itemPath, std::string &name, int &error)
{
    std::vector<std::string> parts;
    if (root.path.empty() || !splitBelow(root.path, itemPath, parts)) {
        error = EINVAL;
        return Fd();
    }
    Identity rootIdentity;
    Fd rootFd = openRoot(root, rootIdentity, error);
    if (!rootFd.ok())
        return rootFd;
    name = parts.back();
    return openFoldersBelow(rootFd.get(), parts, parts.size() - 1, error);
}

bool setMode(int fd, mode_t mode)
{
    if (fchmod(fd, mode) == 0)
        return true;
    if (errno != EBADF)
        return false;
    char name[64]; // an O_PATH descriptor: change it through its /proc name
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    return chmod(name, mode) == 0;
}

// Removes one folder item with everything in it, depth first, without recursion.
class FolderRemoval {
public:
    FolderRemoval(int parent, uint64_t mountId, bool fixOwn, const std::function<void(int)> &onFixFailure)
        : parent_(parent), mountId_(mountId), fixOwn_(fixOwn), onFixFailure_(onFixFailure)
    {
    }

    ~FolderRemoval()
    {
        for (Level &level : levels_)
            close(level);
    }

    // The errno of the first failure, 0 when everything inside and the folder itself went.
    int run(const char *name, const struct stat &seen)
    {
        if (!enter(parent_, name, &seen))
            return first_;
        while (!levels_.empty()) {
            Level &top = levels_.back();
            if (top.pending.empty()) {
                if (!leave())
                    break;
                continue;
            }
            const Entry entry = std::move(top.pending.back());
            top.pending.pop_back();
            if (!entry.folder && removeNonFolder(top.fd, entry.name))
                continue;
            enter(top.fd, entry.name.c_str(), nullptr);
        }
        return first_;
    }

private:
    struct Entry {
        std::string name;
        bool folder;
    };
    struct Level {
        int fd = -1; // -1 while closed to stay inside the descriptor budget
        std::string name;
        dev_t device = 0;
        ino_t inode = 0;
        bool modeChanged = false;
        mode_t oldMode = 0;
        std::vector<Entry> pending;
    };

    void note(int error)
    {
        if (!first_)
            first_ = error;
    }

    // True when the entry is dealt with (removed, gone, or failed); false when it is a folder.
    bool removeNonFolder(int at, const std::string &name)
    {
        if (unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT)
            return true;
        const int error = errno;
        if (error != EISDIR && error != EPERM) { // a folder says EISDIR, or EPERM on older kernels
            note(error);
            return true;
        }
        struct stat st {};
        if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                note(errno);
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            note(error);
            return true;
        }
        return false;
    }

    int openFolder(int at, const char *name, Level &level)
    {
        const int flags = O_RDONLY | O_DIRECTORY;
        int fd = openBelow(at, name, flags);
        if (fd >= 0 || errno != EACCES || !fixOwn_)
            return fd;
        struct stat st {};
        if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
            errno = EACCES;
            return -1;
        }
        if (fchmodat(at, name, (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
            if (onFixFailure_)
                onFixFailure_(errno);
            errno = EACCES;
            return -1;
        }
        level.modeChanged = true;
        level.oldMode = st.st_mode & 07777;
        fd = openBelow(at, name, flags);
        if (fd < 0) {
            const int error = errno;
            fchmodat(at, name, level.oldMode, AT_SYMLINK_NOFOLLOW);
            level.modeChanged = false;
            errno = error;
        }
        return fd;
    }

    // Opens a folder below `at`, reads its entries and makes it the deepest level.
    bool enter(int at, const char *name, const struct stat *seen)
    {
        Level level;
        level.name = name;
        level.fd = openFolder(at, name, level);
        if (level.fd < 0) {
            if (errno != ENOENT)
                note(errno);
            return false;
        }
        Identity identity;
        if (!identify(level.fd, identity)) {
            note(errno);
            close(level);
            return false;
        }
        if (seen && (seen->st_dev != identity.device || seen->st_ino != identity.inode)) {
            note(ESTALE); // swapped between the look and the open
            close(level);
            return false;
        }
        if (identity.mountId && mountId_ && identity.mountId != mountId_) {
            note(EXDEV); // a mount point: what is mounted there is not ours to empty
            close(level);
            return false;
        }
        level.device = identity.device;
        level.inode = identity.inode;
        if (fixOwn_ && identity.owner == geteuid() && (identity.mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR)) {
            if (setMode(level.fd, (identity.mode & 07777) | S_IRWXU)) {
                if (!level.modeChanged) {
                    level.modeChanged = true;
                    level.oldMode = identity.mode & 07777;
                }
            } else if (onFixFailure_) {
                onFixFailure_(errno);
            }
        }
        readEntries(level);
        levels_.push_back(std::move(level));
        if (++open_ > kMaxOpenLevels) {
            while (levels_[lowestOpen_].fd < 0)
                ++lowestOpen_;
            ::close(levels_[lowestOpen_].fd);
            levels_[lowestOpen_].fd = -1;
            --open_;
        }
        return true;
    }

    void readEntries(Level &level)
    {
        buffer_.resize(64 * 1024);
        for (;;) {
            const ssize_t got = getdents64(level.fd, buffer_.data(), buffer_.size());
            if (got < 0) {
                note(errno);
                return;
            }
            if (got == 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const dirent64 *>(buffer_.data() + at);
                at += entry->d_reclen;
                if (!isDotOrDotDot(entry->d_name))
                    level.pending.push_back({entry->d_name, entry->d_type == DT_DIR});
            }
        }
    }

    // Removes the deepest level's folder, now empty or as empty as it gets; false when the
    // way up cannot be trusted any more.
    bool leave()
    {
        const size_t depth = levels_.size() - 1;
        Level &top = levels_[depth];
        int at = parent_;
        if (depth > 0) {
            Level &up = levels_[depth - 1];
            if (up.fd < 0 && !reopenAbove(top, up)) {
                note(ESTALE);
                return false;
            }
            at = up.fd;
        }
        if (unlinkat(at, top.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            note(errno);
            if (top.modeChanged && !setMode(top.fd, top.oldMode) && onFixFailure_)
                onFixFailure_(errno);
            top.modeChanged = false;
        }
        close(top);
        levels_.pop_back();
        if (lowestOpen_ >= levels_.size() && lowestOpen_ > 0)
            lowestOpen_ = levels_.size() - 1;
        return true;
    }

    // Reopens a closed folder from the one below it; it must still be the folder entered.
    bool reopenAbove(const Level &below, Level &up)
    {
        Fd fd(openat(below.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        Identity identity;
        if (!fd.ok() || !identify(fd.get(), identity) || identity.device != up.device || identity.inode != up.inode)
            return false;
        up.fd = fd.release();
        ++open_;
        lowestOpen_ = std::min(lowestOpen_, size_t(&up - levels_.data()));
        return true;
    }

    void close(Level &level)
    {
        if (level.fd < 0)
            return;
        if (level.modeChanged) // left behind: it gets back the mode it had
            setMode(level.fd, level.oldMode);
        ::close(level.fd);
        level.fd = -1;
        --open_;
    }

    const int parent_;
    const uint64_t mountId_;
    const bool fixOwn_;
    const std::function<void(int)> &onFixFailure_;
    std::vector<Level> levels_;
    std::vector<char> buffer_;
    size_t open_ = 0;
    size_t lowestOpen_ = 0;
    int first_ = 0;
};

} // namespace

std::optional<RemovalRoot> RemovalRoot::fromFd(int fd, std::string path)
{
    Identity identity;
    if (fd < 0 || !identify(fd, identity) || !S_ISDIR(identity.mode))
        return std::nullopt;
    return RemovalRoot {std::move(path), identity.device, identity.inode, identity.mountId};
}

std::optional<RemovalRoot> RemovalRoot::open(const std::string &path)
{
    Fd fd(openAnyLength(path));
    return fromFd(fd.get(), path);
}

std::optional<RemovalRoot> RemovalRoot::parent() const
{
    Identity identity;
    int error = 0;
    Fd root = openRoot(*this, identity, error);
    if (!root.ok())
        return std::nullopt;
    Fd up(openat(root.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string base = withoutTrailingSlashes(path);
    const size_t slash = base.find_last_of('/');
    return fromFd(up.get(), slash == 0 || slash == std::string::npos ? std::string("/") : base.substr(0, slash));
}

namespace {

int64_t nanoseconds(const struct timespec &time)
{
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

bool ItemIdentity::matches(const struct stat &now) const
{
    return now.st_dev == device && now.st_ino == inode && (!type || (now.st_mode & S_IFMT) == type)
        && (!size || S_ISDIR(now.st_mode) || uint64_t(now.st_size) == *size)
        && (!modified || nanoseconds(now.st_mtim) == *modified) && (!changed || nanoseconds(now.st_ctim) == *changed);
}

void ItemRemover::makeOwnFoldersDeletable(std::function<void(int)> onFailure)
{
    fixOwnFolders_ = true;
    onFixFailure_ = std::move(onFailure);
}

int lookBelow(const RemovalRoot &root, const std::string &itemPath, struct stat &out)
{
    std::string name;
    int error = 0;
    Fd parent = openParent(root, itemPath, name, error);
    if (!parent.ok())
        return error;
    return fstatat(parent.get(), name.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int ItemRemover::remove(const RemovalRoot &root, const std::string &itemPath,
                        const std::optional<ItemIdentity> &expected) const
{
    std::string name;
    int error = 0;
    Fd parent = openParent(root, itemPath, name, error);
    if (!parent.ok())
        return error == ENOENT ? 0 : error;

    struct stat st {};
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (expected && !expected->matches(st))
        return ESTALE;

    int first = 0;
    if (!S_ISDIR(st.st_mode)) {
        if (unlinkat(parent.get(), name.c_str(), 0) != 0 && errno != ENOENT)
            first = errno;
    } else {
        FolderRemoval removal(parent.get(), mountIdOf(parent.get()), fixOwnFolders_, onFixFailure_);
        first = removal.run(name.c_str(), st);
    }

    // The truth, from the folder that held the item.
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return 0;
    return first ? first : EEXIST;
}

} // namespace platform

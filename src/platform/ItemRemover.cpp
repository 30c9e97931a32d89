#include "platform/ItemRemover.h"

#include "platform/Catalog.h"
#include "platform/Fd.h"
#include "platform/FolderWalk.h"
#include "platform/OpenBelow.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// What statx tells of an open item.
struct Status {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mountId = 0;
    mode_t mode = 0;
    uid_t owner = 0;
};

bool identify(int fd, Status &out)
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
Fd openRoot(const RemovalRoot &root, Status &identity, PathError &error)
{
    Fd fd(openAnyLength(root.path));
    if (!fd.ok()) {
        error = {errno, root.path};
        return fd;
    }
    if (!identify(fd.get(), identity)) {
        error = {errno, root.path};
        return Fd();
    }
    if (identity.device != root.device || identity.inode != root.inode
        || (root.mountId && identity.mountId && identity.mountId != root.mountId)) {
        error = {ESTALE, root.path};
        return Fd();
    }
    error = {};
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
Fd openParent(const RemovalRoot &root, const std::string &itemPath, std::string &name, PathError &error)
{
    std::vector<std::string> parts;
    if (root.path.empty() || !splitBelow(root.path, itemPath, parts)) {
        error = {EINVAL, itemPath};
        return Fd();
    }
    Status rootIdentity;
    Fd rootFd = openRoot(root, rootIdentity, error);
    if (!rootFd.ok())
        return rootFd;
    name = parts.back();
    Fd parent = openFoldersBelow(rootFd.get(), parts, parts.size() - 1, error.error);
    if (error)
        error.path = itemPath;
    return parent;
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

// Removes one folder item with everything in it: one folder walk that visits each folder
// after its content, so any depth is removed with a few folders open. Folders are opened as a
// removal opens them (never through a link, only on the item's mount) and, for the user's own
// removals, with the owner's rights given back where missing rights keep their entries from
// being removed; a folder left behind gets its mode back.
class FolderRemoval {
public:
    FolderRemoval(std::string path, bool fixOwn, const std::function<void(const PathError &)> &onFixFailure,
                  const RemovalWatch &watch)
        : path_(std::move(path)), fixOwn_(fixOwn), onFixFailure_(onFixFailure), watch_(watch)
    {
    }

    // The first failure, nothing when everything inside and the folder itself went. Nothing is
    // removed unless the folder opened is `expected`, when given.
    PathError run(int parent, const std::string &name, Identity seen, const ItemIdentity *expected)
    {
        auto top = open(parent, name, seen);
        if (!top) {
            if (errno != ENOENT)
                note(errno);
            return first_;
        }
        if (expected && !expected->matchesFolder(top->descriptor())) {
            restore(top->descriptor(), seen);
            note(ESTALE);
            return first_;
        }
        {
            FolderWalk walk(std::move(top), path_);
            walk_ = &walk;
            walk.visitFoldersAfter();
            bool stopped = false;
            while (!(stopped = watch_.stopped && watch_.stopped()) && walk.next()) {
                const Catalog::Entry &entry = walk.entry();
                if (!entry.isDirectory()) {
                    if (unlinkat(walk.descriptor(), entry.name.c_str(), 0) == 0 || errno == ENOENT)
                        removed(walk, entry);
                    else
                        note(errno); // a folder swapped in after the listing is not entered
                } else if (walk.leaving() && walk.enterError()) {
                    if (walk.enterError() != ENOENT)
                        note(walk.enterError());
                } else if (walk.leaving()) {
                    if (removeFolder(walk.descriptor(), entry.name, {entry.device, entry.inode}))
                        removed(walk, entry);
                }
            }
            walk_ = nullptr;
            if (stopped)
                note(ECANCELED);
            else if (walk.broken())
                note({ESTALE, walk.error().path});
            else if (walk.error() && walk.error().error != ENOENT)
                note(walk.error());
            // The folders still open get their modes back as they close.
            abandoned_ = stopped || walk.broken();
        }
        if (!abandoned_)
            removeFolder(parent, name, seen);
        return first_;
    }

private:
    // One folder of the item; opens its sub-folders the removal's way.
    class Folder : public Catalog::Folder {
    public:
        Folder(FolderRemoval &removal, std::unique_ptr<Catalog::Folder> inner)
            : removal_(removal), inner_(std::move(inner))
        {
        }
        ~Folder() override
        {
            if (removal_.abandoned_)
                removal_.restore(inner_->descriptor(), {inner_->device(), inner_->inode()});
        }
        int read(std::vector<Catalog::Entry> &batch, size_t max) override { return inner_->read(batch, max); }
        std::unique_ptr<Catalog::Folder> openChild(const Catalog::Entry &entry) override
        {
            return removal_.open(inner_->descriptor(), entry.name, {entry.device, entry.inode});
        }
        std::unique_ptr<Catalog::Folder> openParent() override
        {
            auto parent = inner_->openParent();
            return parent ? std::make_unique<Folder>(removal_, std::move(parent)) : nullptr;
        }
        dev_t device() const override { return inner_->device(); }
        ino_t inode() const override { return inner_->inode(); }
        int descriptor() const override { return inner_->descriptor(); }

    private:
        FolderRemoval &removal_;
        std::unique_ptr<Catalog::Folder> inner_;
    };

    // Where the removal is: the entry the walk is at, else the item.
    std::string where() const { return walk_ ? walk_->path() : path_; }

    void removed(const FolderWalk &walk, const Catalog::Entry &entry) const
    {
        if (watch_.removed)
            watch_.removed({walk.folderInode(), entry.name});
    }

    void note(int error) { note({error, where()}); }
    void note(const PathError &error)
    {
        if (!first_)
            first_ = error;
    }

    void fixFailed(int error) const
    {
        if (onFixFailure_)
            onFixFailure_({error, where()});
    }

    // The folder `name` of `at`, only while it is who was listed; nullptr with errno.
    std::unique_ptr<Catalog::Folder> open(int at, const std::string &name, Identity expected)
    {
        auto folder = catalog_.adopt(openBelow(at, name, O_RDONLY | O_DIRECTORY));
        if (!folder && errno == EACCES && fixOwn_)
            folder = openOwnLocked(at, name, expected);
        if (!folder)
            return nullptr;
        if (Identity(folder->device(), folder->inode()) != expected) {
            errno = ESTALE; // swapped between the look and the open
            return nullptr;
        }
        Status identity;
        if (!identify(folder->descriptor(), identity))
            return nullptr;
        if (fixOwn_ && identity.owner == geteuid() && (identity.mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR)) {
            if (setMode(folder->descriptor(), (identity.mode & 07777) | S_IRWXU))
                changed_.try_emplace(expected, identity.mode & 07777);
            else
                fixFailed(errno);
        }
        return std::make_unique<Folder>(*this, std::move(folder));
    }

    // An own folder that its mode keeps from being read, opened after giving the owner's
    // rights back.
    std::unique_ptr<Catalog::Folder> openOwnLocked(int at, const std::string &name, Identity expected)
    {
        struct stat st {};
        if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()
            || Identity(st.st_dev, st.st_ino) != expected) {
            errno = EACCES;
            return nullptr;
        }
        if (fchmodat(at, name.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
            fixFailed(errno);
            errno = EACCES;
            return nullptr;
        }
        changed_.try_emplace(expected, st.st_mode & 07777);
        auto folder = catalog_.adopt(openBelow(at, name, O_RDONLY | O_DIRECTORY));
        if (!folder) {
            const int error = errno;
            fchmodat(at, name.c_str(), st.st_mode & 07777, AT_SYMLINK_NOFOLLOW);
            changed_.erase(expected);
            errno = error;
        }
        return folder;
    }

    // Removes an emptied folder; one that stays gets back the mode it had. True when it is gone.
    bool removeFolder(int at, const std::string &name, Identity who)
    {
        if (unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
            changed_.erase(who);
            return true;
        }
        note(errno);
        Fd left(openBelow(at, name, O_PATH | O_DIRECTORY));
        Status identity;
        if (left.ok() && identify(left.get(), identity) && Identity(identity.device, identity.inode) == who)
            restore(left.get(), who);
        return false;
    }

    void restore(int fd, Identity who)
    {
        const auto change = changed_.find(who);
        if (change == changed_.end())
            return;
        if (!setMode(fd, change->second))
            fixFailed(errno);
        changed_.erase(change);
    }

    const std::string path_; // of the item
    const bool fixOwn_;
    const std::function<void(const PathError &)> &onFixFailure_;
    const RemovalWatch &watch_;
    const LinuxCatalog catalog_{Mounts::Stay};
    std::map<Identity, mode_t> changed_; // modes the removal changed, by folder
    // The walk while it runs. Cleared before the walk ends, so a mode put back as its last
    // folders close is reported at the item.
    const FolderWalk *walk_ = nullptr;
    bool abandoned_ = false;
    PathError first_;
};

} // namespace

std::optional<RemovalRoot> RemovalRoot::fromFd(int fd, std::string path)
{
    Status identity;
    if (fd < 0 || !identify(fd, identity) || !S_ISDIR(identity.mode))
        return std::nullopt;
    return RemovalRoot{std::move(path), identity.device, identity.inode, identity.mountId};
}

std::optional<RemovalRoot> RemovalRoot::open(const std::string &path)
{
    Fd fd(openAnyLength(path));
    return fromFd(fd.get(), path);
}

std::optional<RemovalRoot> RemovalRoot::parent() const
{
    Status identity;
    PathError error;
    Fd root = openRoot(*this, identity, error);
    if (!root.ok())
        return std::nullopt;
    Fd up(openat(root.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string base = withoutTrailingSlashes(path);
    const size_t slash = base.find_last_of('/');
    return fromFd(up.get(), slash == 0 || slash == std::string::npos ? std::string("/") : base.substr(0, slash));
}

namespace {

int64_t nanoseconds(const struct statx_timestamp &time)
{
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

template <typename T> bool same(const std::optional<T> &seen, T now)
{
    return !seen || *seen == now;
}

bool statItem(int at, const char *name, int flags, struct statx &out)
{
    return statx(at, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &out) == 0;
}

} // namespace

ItemIdentity ItemIdentity::of(const Catalog::Entry &entry)
{
    ItemIdentity identity{entry.device, entry.inode, std::nullopt, mode_t(entry.mode & S_IFMT)};
    if (entry.born)
        identity.born = entry.born;
    if (!entry.isDirectory()) {
        identity.size = entry.size;
        identity.modified = entry.modified;
        identity.changed = entry.changed;
    }
    return identity;
}

bool ItemIdentity::matches(const struct statx &now) const
{
    if (makedev(now.stx_dev_major, now.stx_dev_minor) != device || now.stx_ino != inode
        || (type && (now.stx_mode & S_IFMT) != type))
        return false;
    // A birth time seen and none told now is not the item seen either.
    if (born && (!(now.stx_mask & STATX_BTIME) || nanoseconds(now.stx_btime) != *born))
        return false;
    if (S_ISDIR(now.stx_mode))
        return true; // what a folder holds may change; the folder stays who it was
    return same(size, uint64_t(now.stx_size)) && same(modified, nanoseconds(now.stx_mtime))
           && same(changed, nanoseconds(now.stx_ctime));
}

bool ItemIdentity::matchesFolder(int fd) const
{
    struct statx now {};
    if (!statItem(fd, "", AT_EMPTY_PATH, now) || !S_ISDIR(now.stx_mode) || !matches(now))
        return false;
    return !generation || folderGeneration(fd) == generation;
}

void ItemRemover::makeOwnFoldersDeletable(std::function<void(const PathError &)> onFailure)
{
    fixOwnFolders_ = true;
    onFixFailure_ = std::move(onFailure);
}

PathError lookBelow(const RemovalRoot &root, const std::string &itemPath, struct stat &out)
{
    std::string name;
    PathError error;
    Fd parent = openParent(root, itemPath, name, error);
    if (!parent.ok())
        return error;
    if (fstatat(parent.get(), name.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno, itemPath};
    return {};
}

PathError lookBelow(const RemovalRoot &root, const std::string &itemPath, struct statx &out)
{
    std::string name;
    PathError error;
    Fd parent = openParent(root, itemPath, name, error);
    if (!parent.ok())
        return error;
    if (!statItem(parent.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, out))
        return {errno, itemPath};
    return {};
}

PathError ItemRemover::remove(const RemovalRoot &root, const std::string &itemPath,
                              const std::optional<ItemIdentity> &expected) const
{
    if (watch_.stopped && watch_.stopped())
        return {ECANCELED, itemPath};
    std::string name;
    PathError error;
    Fd parent = openParent(root, itemPath, name, error);
    if (!parent.ok())
        return error.error == ENOENT ? PathError() : error;

    struct statx now {};
    if (!statItem(parent.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, now))
        return errno == ENOENT ? PathError() : PathError{errno, itemPath};
    if (expected && !expected->matches(now))
        return {ESTALE, itemPath};

    PathError first;
    if (!S_ISDIR(now.stx_mode)) {
        if (unlinkat(parent.get(), name.c_str(), 0) != 0 && errno != ENOENT)
            first = {errno, itemPath};
    } else {
        FolderRemoval removal(itemPath, fixOwnFolders_, onFixFailure_, watch_);
        first = removal.run(parent.get(), name, {makedev(now.stx_dev_major, now.stx_dev_minor), now.stx_ino},
                            expected ? &*expected : nullptr);
    }

    // The truth, from the folder that held the item.
    struct stat st {};
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return {};
    return first ? first : PathError{EEXIST, itemPath};
}

} // namespace platform

#include "platform/TreeRemover.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

bool isGone(int error)
{
    return error == ENOENT;
}

// Splits "/a//b/c" into its parts; false for a relative path or a "." or ".." part.
bool splitAbsolute(const std::string &path, std::vector<std::string> &parts)
{
    if (path.empty() || path[0] != '/')
        return false;
    size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && path[at] == '/')
            ++at;
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at) {
            std::string part = path.substr(at, end - at);
            if (part == "." || part == "..")
                return false;
            parts.push_back(std::move(part));
        }
        at = end;
    }
    return !parts.empty();
}

int firstError(int current, int next)
{
    return current ? current : next;
}

} // namespace

void TreeRemover::makeOwnFoldersDeletable(std::function<void(int)> onFailure)
{
    fixOwnFolders_ = true;
    onFixFailure_ = std::move(onFailure);
}

int TreeRemover::remove(const std::string &path) const
{
    std::vector<std::string> parts;
    if (!splitAbsolute(path, parts))
        return EINVAL;

    Fd parent;
    if (parents_ == Parents::NeverFollow) {
        parent.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        for (size_t i = 0; i + 1 < parts.size() && parent.get() >= 0; ++i) {
            const int next = openat(parent.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (next >= 0 && (fstat(next, &st) != 0 || !S_ISDIR(st.st_mode))) {
                close(next);
                return ELOOP;
            }
            if (next < 0)
                return isGone(errno) ? 0 : errno;
            parent.reset(next);
        }
    } else {
        const std::string folder = path.substr(0, path.find_last_not_of('/') + 1);
        const size_t slash = folder.find_last_of('/');
        parent.reset(open(slash == 0 ? "/" : folder.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (parent.get() < 0)
        return isGone(errno) ? 0 : errno;

    // The item belongs to its parent's file system: a volume mounted on it is never emptied.
    struct stat st {};
    if (fstat(parent.get(), &st) != 0)
        return errno;
    return removeEntry(parent.get(), parts.back().c_str(), st.st_dev);
}

// Removes one entry of an open folder: a folder with all it holds, anything else as it is.
int TreeRemover::removeEntry(int parent, const char *name, dev_t device) const
{
    if (unlinkat(parent, name, 0) == 0)
        return 0;
    if (isGone(errno))
        return 0;
    if (errno != EISDIR && errno != EPERM) // unlink of a folder says EISDIR, or EPERM on older kernels
        return errno;
    struct stat st {};
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return isGone(errno) ? 0 : errno;
    if (!S_ISDIR(st.st_mode))
        return EPERM;
    const int emptied = emptyFolder(parent, name, device);
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0 || isGone(errno))
        return 0;
    return firstError(emptied, errno);
}

// Opens a folder for reading, never through a link; gives our own folder its owner rights
// back when their lack is what keeps it closed.
int TreeRemover::openFolder(int parent, const char *name) const
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(parent, name, flags);
    if (fd >= 0 || errno != EACCES || !fixOwnFolders_)
        return fd;
    struct stat st {};
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        errno = EACCES;
        return -1;
    }
    if (fchmodat(parent, name, (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (onFixFailure_)
            onFixFailure_(error);
        errno = EACCES;
        return -1;
    }
    return openat(parent, name, flags);
}

int TreeRemover::emptyFolder(int parent, const char *name, dev_t device) const
{
    Fd folder(openFolder(parent, name));
    if (folder.get() < 0)
        return isGone(errno) ? 0 : errno;
    struct stat st {};
    if (fstat(folder.get(), &st) != 0)
        return errno;
    if (st.st_dev != device)
        return EXDEV; // a mount point: what is mounted there is not ours to empty
    if (fixOwnFolders_ && st.st_uid == geteuid() && (st.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR)) {
        if (fchmod(folder.get(), (st.st_mode & 07777) | S_IRWXU) != 0 && onFixFailure_)
            onFixFailure_(errno);
    }

    // Names first: removing entries while the folder is being read may skip some.
    std::vector<std::string> names;
    {
        DIR *dir = fdopendir(dup(folder.get()));
        if (!dir)
            return errno;
        errno = 0;
        while (const dirent *d = readdir(dir)) {
            if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
                continue;
            names.emplace_back(d->d_name);
        }
        const int readError = errno;
        closedir(dir);
        if (readError)
            return readError;
    }
    int result = 0;
    for (const std::string &entry : names)
        result = firstError(result, removeEntry(folder.get(), entry.c_str(), device));
    return result;
}

} // namespace platform

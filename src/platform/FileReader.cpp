#include "platform/FileReader.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

// O_NONBLOCK so that a FIFO put in a file's place cannot hold the caller.
constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Cleared once the kernel or file system turns a way down, so that it is not asked again.
std::atomic<bool> resolveWorks{true};
std::atomic<bool> nowaitWorks{true};

// Takes over `fd` and keeps it only when it is a regular file.
int regularFile(int fd, OpenedFile &opened)
{
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = saved;
        return -1;
    }
    opened = {static_cast<uint64_t>(st.st_size), st.st_dev, st.st_ino};
    return fd;
}

// Opens `relative` (shorter than PATH_MAX) below `folder` without passing a link or leaving
// the folder: in one call where the kernel resolves that way, else one part at a time.
int openStrictly(int folder, const std::string &relative, int flags)
{
    if (resolveWorks.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        resolveWorks = false; // no openat2 here (or a filter refuses it)
    }
    int at = folder;
    size_t start = 0;
    for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string part = relative.substr(start, slash - start);
        if (part.empty())
            continue;
        const int next = part == ".." ? (errno = EXDEV, -1) : openat(at, part.c_str(), kFolderFlags | O_NOFOLLOW);
        const int saved = errno;
        if (at != folder)
            ::close(at);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        at = next;
    }
    const int fd = openat(at, relative.c_str() + start, flags | O_NOFOLLOW);
    const int saved = errno;
    if (at != folder)
        ::close(at);
    errno = saved;
    return fd;
}

} // namespace

int LinuxFileReader::open(const std::string &path, OpenedFile &opened, bool followLink)
{
    if (path.size() >= PATH_MAX && path[0] == '/') {
        const int root = ::open("/", kFolderFlags);
        if (root < 0)
            return -1;
        const int fd = openBelow(root, path.substr(1), opened);
        const int saved = errno;
        ::close(root);
        errno = saved;
        return fd;
    }
    return regularFile(::open(path.c_str(), kFileFlags | (followLink ? 0 : O_NOFOLLOW)), opened);
}

int LinuxFileReader::openBelow(int folder, const std::string &relative, OpenedFile &opened)
{
    // A path too long for one call is opened in pieces, each ending at a folder.
    int at = folder;
    size_t start = 0;
    while (relative.size() - start >= PATH_MAX) {
        const size_t cut = relative.rfind('/', start + PATH_MAX - 1);
        if (cut == std::string::npos || cut <= start) {
            errno = ENAMETOOLONG;
            break;
        }
        const int next = openStrictly(at, relative.substr(start, cut - start), kFolderFlags);
        const int saved = errno;
        if (at != folder)
            ::close(at);
        errno = saved;
        if (next < 0)
            return -1;
        at = next;
        start = cut + 1;
    }
    const int fd = relative.size() - start >= PATH_MAX ? -1 : openStrictly(at, relative.substr(start), kFileFlags);
    const int saved = errno;
    if (at != folder)
        ::close(at);
    errno = saved;
    return regularFile(fd, opened);
}

ssize_t LinuxFileReader::read(int fd, void *buffer, size_t length, uint64_t offset)
{
    size_t done = 0;
    auto out = static_cast<char *>(buffer);
    while (done < length) {
        const off_t at = static_cast<off_t>(offset + done);
        ssize_t n = -1;
        errno = EAGAIN;
        if (nowaitWorks.load(std::memory_order_relaxed)) {
            // What the cache holds is taken from it and left there.
            iovec io{out + done, length - done};
            n = preadv2(fd, &io, 1, at, RWF_NOWAIT);
            if (n < 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) {
                nowaitWorks = false;
                errno = EAGAIN;
            }
        }
        if (n < 0 && errno == EAGAIN) {
            // The rest comes from the disk, and is let go once read.
            n = ::pread(fd, out + done, length - done, at);
            if (n > 0)
                posix_fadvise(fd, at, n, POSIX_FADV_DONTNEED);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

void LinuxFileReader::close(int fd)
{
    ::close(fd);
}

} // namespace platform

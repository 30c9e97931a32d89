#include "platform/OpenBelow.h"

#include "platform/Fd.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Cleared once the kernel (or a filter in front of it) turns openat2 down, so that it is not
// asked again.
std::atomic<bool> resolveWorks{true};

uint64_t mountIdFromFdinfo(int fd)
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fdinfo/%d", fd);
    FILE *file = std::fopen(name, "re");
    if (!file)
        return 0;
    unsigned long long id = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "mnt_id: %llu", &id) == 1)
            break;
    std::fclose(file);
    return id;
}

// 0 when `relative` names something strictly below a folder, else the errno that refuses it.
int checkBelow(const std::string &relative)
{
    if (relative.empty())
        return EINVAL;
    if (relative[0] == '/')
        return EXDEV;
    for (size_t start = 0; start < relative.size();) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view part(relative.data() + start, end - start);
        if (part == "." || part == "..")
            return EXDEV;
        start = end + 1;
    }
    return 0;
}

// Who a descriptor's mount is: its id where the kernel tells, else its device.
struct MountOf {
    uint64_t id = 0;
    dev_t device = 0;

    static bool of(int fd, MountOf &out)
    {
        struct stat st {};
        if (fstat(fd, &st) != 0)
            return false;
        out = {mountIdOf(fd), st.st_dev};
        return true;
    }
    bool same(const MountOf &other) const { return id && other.id ? id == other.id : device == other.device; }
};

int inOneCall(int folder, const std::string &relative, int flags, Mounts mounts)
{
#ifdef SYS_openat2
    open_how how{};
    // RESOLVE_NO_SYMLINKS refuses a link at the end as well, unless O_PATH|O_NOFOLLOW asks
    // for the link itself.
    how.flags = static_cast<uint64_t>((flags & ~O_NOFOLLOW) | O_CLOEXEC);
    how.resolve =
        RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | (mounts == Mounts::Stay ? RESOLVE_NO_XDEV : 0);
    return static_cast<int>(syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
#else
    (void)folder;
    (void)relative;
    (void)flags;
    (void)mounts;
    errno = ENOSYS;
    return -1;
#endif
}

// ELOOP in place of what a refused link makes open() say: O_PATH|O_NOFOLLOW opens the link
// itself, and O_DIRECTORY then refuses it with ENOTDIR.
int openedNoLink(int at, const char *name, int fd)
{
    struct stat st {};
    if (fd < 0) {
        if (errno == ENOTDIR && fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            errno = ELOOP;
        return -1;
    }
    if (fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
        close(fd);
        errno = ELOOP;
        return -1;
    }
    return fd;
}

// The same rules one part at a time: for kernels without openat2 and paths past its limit.
int partByPart(int folder, const std::string &relative, int flags, Mounts mounts)
{
    MountOf start;
    if (mounts == Mounts::Stay && !MountOf::of(folder, start))
        return -1;
    Fd at(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    size_t begin = 0;
    for (;;) {
        if (!at.ok())
            return -1;
        const size_t end = std::min(relative.find('/', begin), relative.size());
        size_t next = end;
        while (next < relative.size() && relative[next] == '/')
            ++next;
        const std::string part = relative.substr(begin, end - begin);
        const bool last = next >= relative.size();
        // A trailing slash asks for a folder, as it does of the kernel.
        const int partFlags = !last ? O_PATH | O_DIRECTORY : end < relative.size() ? flags | O_DIRECTORY : flags;
        Fd opened(
            openedNoLink(at.get(), part.c_str(), openat(at.get(), part.c_str(), partFlags | O_NOFOLLOW | O_CLOEXEC)));
        if (!opened.ok())
            return -1;
        if (mounts == Mounts::Stay) {
            MountOf now;
            if (!MountOf::of(opened.get(), now))
                return -1;
            if (!now.same(start)) {
                errno = EXDEV;
                return -1;
            }
        }
        if (last)
            return opened.release();
        at = std::move(opened);
        begin = next;
    }
}

} // namespace

int openBelow(int folder, const std::string &relative, int flags, Mounts mounts, Resolve resolve)
{
    if (const int refused = checkBelow(relative)) {
        errno = refused;
        return -1;
    }
    if (resolve == Resolve::InOneCall && relative.size() < PATH_MAX && resolveWorks.load(std::memory_order_relaxed)) {
        const int fd = inOneCall(folder, relative, flags, mounts);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG))
            return fd;
        resolveWorks = false;
    }
    return partByPart(folder, relative, flags, mounts);
}

bool resolvesInOneCall()
{
    return resolveWorks.load(std::memory_order_relaxed);
}

int openParentBelow(int folder, const std::string &relative, std::string &name, Mounts mounts)
{
    if (const int refused = checkBelow(relative)) {
        errno = refused;
        return -1;
    }
    const size_t end = relative.find_last_not_of('/');
    const size_t slash = relative.find_last_of('/', end);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const int fd = slash == std::string::npos
                       ? fcntl(folder, F_DUPFD_CLOEXEC, 0)
                       : openBelow(folder, relative.substr(0, start), O_PATH | O_DIRECTORY, mounts);
    if (fd >= 0)
        name = relative.substr(start, end + 1 - start);
    return fd;
}

int openParentNoFollow(const std::string &path, std::string &name)
{
    const size_t below = path.find_first_not_of('/');
    if (path.empty() || path[0] != '/' || below == std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    const Fd root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.ok())
        return -1;
    const int parent = openParentBelow(root.get(), path.substr(below), name, Mounts::Cross);
    if (parent < 0 && errno == EXDEV)
        errno = EINVAL;
    return parent;
}

uint64_t mountIdOf(int fd)
{
    struct statx stx {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_MNT_ID, &stx) != 0)
        return 0;
    return (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : mountIdFromFdinfo(fd);
}

} // namespace platform

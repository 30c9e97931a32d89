#include "shredder/FileProtection.h"

#include "platform/Fd.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

constexpr int protectingMarks = FS_IMMUTABLE_FL | FS_APPEND_FL;

// The file itself, never its name again: an O_PATH descriptor is reopened through /proc.
std::string selfOf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

std::optional<FileProtection> FileProtection::of(int fd)
{
    struct statx stx {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MODE, &stx) != 0 || !(stx.stx_mask & STATX_MODE))
        return std::nullopt;
    FileProtection protection;
    protection.mode = stx.stx_mode & 07777;
    if (stx.stx_attributes & STATX_ATTR_IMMUTABLE)
        protection.marks |= FS_IMMUTABLE_FL;
    if (stx.stx_attributes & STATX_ATTR_APPEND)
        protection.marks |= FS_APPEND_FL;
    return protection;
}

bool FileProtection::putBack(int fd) const
{
    const std::optional<FileProtection> now = of(fd);
    if (!now)
        return false;
    if (*now == *this)
        return true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::string self = selfOf(fd);
    // The marks are read and set through a descriptor open for reading; only whoever may set
    // them (root) needs one, and any mark that is on must come off before the mode can change.
    platform::Fd readable;
    int flags = 0;
    if (now->marks || marks) {
        readable.reset(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!readable.ok() || ioctl(readable.get(), FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        const int unmarked = flags & ~protectingMarks;
        if (now->marks && ioctl(readable.get(), FS_IOC_SETFLAGS, &unmarked) != 0)
            return false;
        flags = unmarked;
    }
    if (now->mode != mode && chmod(self.c_str(), mode) != 0)
        return false;
    const int marked = flags | marks;
    if (marks && ioctl(readable.get(), FS_IOC_SETFLAGS, &marked) != 0)
        return false;
    return of(fd) == *this;
}

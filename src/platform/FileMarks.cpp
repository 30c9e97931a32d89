/*
 * Clears and puts back a file's inode flags through the FS_IOC_GETFLAGS and FS_IOC_SETFLAGS
 * ioctls.
 */
#include "platform/FileMarks.h"

#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace platform {

bool clearImmutable(int fd, int marks, int &before)
{
    int cleared = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &before) != 0 || (cleared = before & ~marks) == before) {
        // A failed query counts as no marks being set, so errno reads 0 in both cases.
        errno = 0;
        return false;
    }
    return ioctl(fd, FS_IOC_SETFLAGS, &cleared) == 0;
}

bool restoreMarks(int fd, int before)
{
    return ioctl(fd, FS_IOC_SETFLAGS, &before) == 0;
}

} // namespace platform

/*
 * Reopens the held descriptor for writing through /proc/self/fd and, when refused, lifts
 * protection and retries: EPERM clears the immutable and append-only flags, EACCES adds owner
 * write; restore() puts back what was found once anything was lifted.
 */
#include "WriteAccess.h"

#include "platform/Fd.h"
#include "platform/FileMarks.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

WriteAccess::WriteAccess(int place)
    : place_(place), self_("/proc/self/fd/" + std::to_string(place)), found_(FileProtection::of(place))
{
}

int WriteAccess::open()
{
    for (;;) {
        const int fd = ::open(self_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        // errno is saved before any fix runs, since the fixes make calls of their own; each fix is
        // tried at most once, and none runs without the protection recorded at construction.
        const int error = errno;
        // Nothing is lifted that could not be put back as it was found.
        if (!found_
            || !((error == EPERM && !marksCleared_ && clearMarks())
                 || (error == EACCES && !modeChanged_ && addWrite()))) {
            errno = error;
            return -1;
        }
    }
}

bool WriteAccess::restore()
{
    if (!marksCleared_ && !modeChanged_)
        return true;
    if (!found_->putBack(place_))
        return false;
    // Cleared so that a second restore() has nothing more to put back.
    marksCleared_ = modeChanged_ = false;
    return true;
}

bool WriteAccess::clearMarks()
{
    platform::Fd fd(::open(self_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int before = 0;
    if (!fd.ok() || !platform::clearImmutable(fd.get(), FS_IMMUTABLE_FL | FS_APPEND_FL, before))
        return false;
    marksCleared_ = true;
    return true;
}

bool WriteAccess::addWrite()
{
    // A mode that is already owner-writable is not what refused the write.
    if ((found_->mode & S_IWUSR) || chmod(self_.c_str(), found_->mode | S_IWUSR) != 0)
        return false;
    modeChanged_ = true;
    return true;
}

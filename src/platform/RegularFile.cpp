/*
 * Opens a path only when it names a regular file, with O_NONBLOCK so that a FIFO or device in its
 * place cannot hang the open. It also reads such a file whole, within a size bound.
 */
#include "platform/RegularFile.h"

#include "platform/Fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int openRegularFile(const std::string &path, LastLink link, int folder)
{
    const int noFollow = link == LastLink::Refuse ? O_NOFOLLOW : 0;
    Fd fd(::openat(folder, path.c_str(), O_RDONLY | noFollow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0)
        return -1;
    // The type is tested on the opened descriptor, so it is the type of what was actually opened.
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return fd.release();
}

std::optional<QByteArray> readRegularFile(const std::string &path, qint64 maxBytes, LastLink link)
{
    Fd fd(openRegularFile(path, link));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || st.st_size > maxBytes)
        return std::nullopt;
    // One byte more than the file had when looked at, to notice one that grows meanwhile.
    QByteArray text(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + done, size_t(text.size() - done));
        // An interrupted read is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += got;
    }
    // Example: with maxBytes 100, a 100-byte file is read into 101 bytes. If it grew meanwhile,
    // done reaches 101 and the file is refused.
    if (done > maxBytes)
        return std::nullopt;
    text.truncate(done);
    return text;
}

} // namespace platform

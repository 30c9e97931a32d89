#include "platform/FileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int LinuxFileReader::open(const std::string &path, uint64_t &size, bool followLink)
{
    // O_NONBLOCK so that a FIFO put in a file's place cannot hold the caller.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = saved;
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

ssize_t LinuxFileReader::read(int fd, void *buffer, size_t length, uint64_t offset)
{
    size_t done = 0;
    auto out = static_cast<char *>(buffer);
    while (done < length) {
        const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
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

void LinuxFileReader::dropCache(int fd, uint64_t offset, uint64_t length)
{
    posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_DONTNEED);
}

void LinuxFileReader::close(int fd)
{
    ::close(fd);
}

} // namespace platform

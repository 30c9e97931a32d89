/*
 * Wraps the real file reader so tests can count, per path, how often a file was opened and how
 * many bytes were read from it, and can force failures. `open` records each descriptor's path,
 * because `read` and `close` only get the descriptor. `close` erases that entry. One mutex guards
 * every map, so counts stay consistent under concurrent worker threads.
 */
#include "CountingReader.h"

#include <cerrno>

int CountingReader::open(const std::string &path, uint64_t &size, bool followLink)
{
    std::lock_guard lock(mutex_);
    // Counted before the failure check, so a refused open still counts as an open.
    ++opens_[path];
    if (failOpen.count(path)) {
        errno = EACCES;
        return -1;
    }
    const int fd = real_.open(path, size, followLink);
    if (fd >= 0)
        pathOf_[fd] = path;
    return fd;
}

ssize_t CountingReader::read(int fd, void *buffer, size_t length, uint64_t offset)
{
    std::string path;
    {
        std::lock_guard lock(mutex_);
        // A descriptor not opened through this reader maps to an empty path here.
        path = pathOf_[fd];
        auto fail = failReadAt.find(path);
        // Fails once the requested range would pass the limit: with a limit of 1024, reading 1024
        // bytes at 0 succeeds, but reading 1 byte at 1024 fails.
        if (fail != failReadAt.end() && offset + length > fail->second) {
            errno = EIO;
            return -1;
        }
    }
    // The lock is released first, so reads on other descriptors run in parallel.
    const ssize_t n = real_.read(fd, buffer, length, offset);
    if (n > 0) {
        std::lock_guard lock(mutex_);
        bytes_[path] += uint64_t(n);
    }
    return n;
}

void CountingReader::dropCache(int fd, uint64_t offset, uint64_t length)
{
    real_.dropCache(fd, offset, length);
}

void CountingReader::close(int fd)
{
    {
        std::lock_guard lock(mutex_);
        pathOf_.erase(fd);
    }
    real_.close(fd);
}

int CountingReader::opens(const std::string &path) const
{
    std::lock_guard lock(mutex_);
    auto it = opens_.find(path);
    return it == opens_.end() ? 0 : it->second;
}

uint64_t CountingReader::bytes(const std::string &path) const
{
    std::lock_guard lock(mutex_);
    auto it = bytes_.find(path);
    return it == bytes_.end() ? 0 : it->second;
}

int CountingReader::totalOpens() const
{
    std::lock_guard lock(mutex_);
    int total = 0;
    for (auto &[path, n] : opens_)
        total += n;
    return total;
}

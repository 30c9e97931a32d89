/*
 * Counting reader for a file interface with opens by path and below an open folder, plain and
 * cache-only reads, and a record of the most files open at once. Each open goes through `opening`,
 * which runs the hook, counts the open and may refuse it. Then `opened` maps the descriptor to its
 * path and updates the peak. Both reads go through `counted`, which applies `failReadAt` and adds
 * bytes to the path. `coldCache` makes cache-only reads fail with EAGAIN.
 */
#include "CountingReader.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

bool CountingReader::opening(const std::string &path)
{
    // The hook runs before the lock is taken, so it may block or call this reader's accessors
    // without deadlocking on the non-recursive mutex.
    if (onOpen)
        onOpen(path);
    std::lock_guard lock(mutex_);
    ++opens_[path];
    if (failOpen.count(path)) {
        errno = EACCES;
        return false;
    }
    return true;
}

int CountingReader::opened(int fd, const std::string &path)
{
    if (fd >= 0) {
        std::lock_guard lock(mutex_);
        pathOf_[fd] = path;
        // Peak number of descriptors open through this reader at the same time.
        mostOpen_ = std::max(mostOpen_, pathOf_.size());
    }
    return fd;
}

int CountingReader::open(const std::string &path, platform::OpenedFile &file, bool followLink)
{
    return opening(path) ? opened(real_.open(path, file, followLink), path) : -1;
}

int CountingReader::openBelow(int folder, const std::string &relative, platform::OpenedFile &file)
{
    std::error_code error;
    // Finds the folder's path through its /proc/self/fd link, so opens below a folder are counted
    // under the same full path as `open` uses; on error the path is "/" followed by the relative
    // name.
    const auto where = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    const std::string path = where.string() + "/" + relative;
    return opening(path) ? opened(real_.openBelow(folder, relative, file), path) : -1;
}

ssize_t CountingReader::read(int fd, void *buffer, size_t length, uint64_t offset)
{
    return counted(fd, length, offset, [&] { return real_.read(fd, buffer, length, offset); });
}

ssize_t CountingReader::readCached(int fd, void *buffer, size_t length, uint64_t offset)
{
    // Refused before `counted`, so no bytes are counted and `failReadAt` is not consulted.
    if (coldCache) {
        errno = EAGAIN;
        return -1;
    }
    return counted(fd, length, offset, [&] { return real_.readCached(fd, buffer, length, offset); });
}

ssize_t CountingReader::counted(int fd, size_t length, uint64_t offset, const std::function<ssize_t()> &read)
{
    std::string path;
    {
        std::lock_guard lock(mutex_);
        path = pathOf_[fd];
        auto fail = failReadAt.find(path);
        // With a limit of 100, a read of 100 bytes at 0 passes, but one of 1 byte at 100 fails.
        if (fail != failReadAt.end() && offset + length > fail->second) {
            errno = EIO;
            return -1;
        }
    }
    // The lock is not held during the real read, so other descriptors can be read in parallel.
    const ssize_t n = read();
    if (n > 0) {
        std::lock_guard lock(mutex_);
        bytes_[path] += uint64_t(n);
    }
    return n;
}

void CountingReader::close(int fd)
{
    {
        std::lock_guard lock(mutex_);
        pathOf_.erase(fd);
    }
    real_.close(fd);
}

// Descriptors opened and not yet closed.
size_t CountingReader::openNow() const
{
    std::lock_guard lock(mutex_);
    return pathOf_.size();
}

size_t CountingReader::mostOpen() const
{
    std::lock_guard lock(mutex_);
    return mostOpen_;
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

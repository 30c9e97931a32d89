#include "platform/FileReader.h"

#include "platform/Fd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

// O_NONBLOCK so that a FIFO put in a file's place cannot hold the caller.
constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Reads shorter than this are no part of reading a whole file.
constexpr size_t kReadAhead = 64 * 1024;

// Cleared once the kernel or file system turns the query down, so that it is not asked again.
std::atomic<bool> cacheQueryWorks{true};
// Likewise for reads that must not wait on the disk.
std::atomic<bool> cachedReadWorks{true};
constexpr uint64_t kCached = UINT64_MAX;

// The kernel's page cache query (Linux 6.5), declared here for older headers.
#ifdef SYS_cachestat
constexpr long kCachestat = SYS_cachestat;
#else
constexpr long kCachestat = 451;
#endif
struct CacheRange {
    uint64_t offset;
    uint64_t length;
};
struct CacheState {
    uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
};

uint64_t pageSize()
{
    static const uint64_t size = uint64_t(sysconf(_SC_PAGESIZE));
    return size;
}

// Lets go of what came from disk from `since` to `end`, in whole pages: the cache lets a page
// go only with the larger block it may be part of, which an earlier read may have ended
// inside, and keeps a page the range covers only in part.
void letGo(int fd, uint64_t since, uint64_t end)
{
    const uint64_t page = pageSize();
    const uint64_t from = since / page * page;
    posix_fadvise(fd, off_t(from), off_t((end + page - 1) / page * page - from), POSIX_FADV_DONTNEED);
}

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
    return track(regularFile(::open(path.c_str(), kFileFlags | (followLink ? 0 : O_NOFOLLOW)), opened), opened);
}

int LinuxFileReader::openBelow(int folder, const std::string &relative, OpenedFile &opened)
{
    // The file was listed below the folder, which a search walks across mounts.
    return track(regularFile(platform::openBelow(folder, relative, kFileFlags, Mounts::Cross, resolve_), opened),
                 opened);
}

int LinuxFileReader::openFolderBelow(int folder, const std::string &relative)
{
    return platform::openBelow(folder, relative, kFolderFlags, Mounts::Cross, resolve_);
}

int LinuxFileReader::track(int fd, const OpenedFile &opened)
{
    if (fd >= 0) {
        Shard &shard = shardOf(fd);
        std::lock_guard lock(shard.mutex);
        shard.files[fd] = Tracked{opened.size, kCached};
    }
    return fd;
}

bool LinuxFileReader::fromDisk(int fd, uint64_t offset, size_t length, uint64_t &since)
{
    Shard &shard = shardOf(fd);
    uint64_t size = 0;
    {
        std::lock_guard lock(shard.mutex);
        Tracked &file = shard.files[fd];
        if (file.since != kCached) {
            since = file.since;
            return true;
        }
        if (file.restCached)
            return false;
        size = file.size;
    }
    const auto fromHere = [&] {
        std::lock_guard lock(shard.mutex);
        shard.files[fd].since = since = offset;
        return true;
    };
    const uint64_t end = std::min<uint64_t>(offset + length, size);
    if (end <= offset)
        return false; // nothing to read
    if (!cacheQueryWorks.load(std::memory_order_relaxed))
        return fromHere();
    // Asked without reading: a read, even one that must not wait, starts reading ahead. The
    // rest of the file first, so that a file held whole is asked about once.
    const uint64_t page = pageSize();
    // How many of the range's pages are cached and how many it has; none cached where the
    // kernel cannot tell.
    const auto cachedPages = [&](uint64_t to) -> std::pair<uint64_t, uint64_t> {
        const CacheRange range{offset, to - offset};
        CacheState state{};
        if (syscall(kCachestat, fd, &range, &state, 0) != 0) {
            cacheQueryWorks = false; // an older kernel: every read is let go
            return {0, 1};
        }
        return {state.cached, (to + page - 1) / page - offset / page};
    };
    const auto [restCached, restPages] = cachedPages(size);
    if (restCached >= restPages) {
        std::lock_guard lock(shard.mutex);
        shard.files[fd].restCached = true;
        return false;
    }
    // With none of the rest cached, neither is the range: a file read cold is asked about once.
    if (restCached == 0 || end == size)
        return fromHere();
    const auto [rangeCached, rangePages] = cachedPages(end);
    return rangeCached >= rangePages ? false : fromHere();
}

ssize_t LinuxFileReader::read(int fd, void *buffer, size_t length, uint64_t offset)
{
    // From its first page not cached on, everything read through the descriptor is let go,
    // what the system reads ahead included.
    uint64_t since = 0;
    const bool disk = fromDisk(fd, offset, length, since);
    if (disk && offset == 0 && length < kReadAhead)
        posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM); // a file's head: nothing ahead is needed
    size_t done = 0;
    auto out = static_cast<char *>(buffer);
    while (done < length) {
        const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<size_t>(n);
        if (n == 0 || done < length)
            break; // a regular file reads short only at its end
    }
    if (disk && done > 0) {
        letGo(fd, since, offset + done); // everything since the first page not cached
        // Past a short read, the end of the file, there is nothing a hint could have brought in.
        const uint64_t through =
            done < length ? UINT64_MAX : (offset + done + pageSize() - 1) / pageSize() * pageSize();
        Shard &shard = shardOf(fd);
        std::lock_guard lock(shard.mutex);
        uint64_t &letGoTo = shard.files[fd].letGoTo;
        letGoTo = std::max(letGoTo, through);
    }
    return static_cast<ssize_t>(done);
}

ssize_t LinuxFileReader::readCached(int fd, void *buffer, size_t length, uint64_t offset)
{
    if (cachedReadWorks.load(std::memory_order_relaxed)) {
        iovec range{buffer, length};
        const ssize_t n = preadv2(fd, &range, 1, off_t(offset), RWF_NOWAIT);
        if (n >= 0 && size_t(n) == length)
            return n;
        if (n >= 0 || errno == EAGAIN) {
            Shard &shard = shardOf(fd);
            std::lock_guard lock(shard.mutex);
            Tracked &file = shard.files[fd];
            if (n >= 0 && offset + uint64_t(n) >= file.size)
                return n; // all there is
            // The attempt started reading the rest in, as a read would, with the system's first
            // read-ahead: from the first byte it missed on, all that goes again like what a read
            // brings in, and by close() at the latest.
            const uint64_t missed = offset + uint64_t(std::max<ssize_t>(n, 0));
            file.since = std::min(file.since, missed);
            file.hinted = std::max(file.hinted, offset + std::max<uint64_t>(length, kReadAhead));
            errno = EAGAIN;
            return -1;
        }
        if (errno != EOPNOTSUPP && errno != EINVAL)
            return -1;
        cachedReadWorks = false; // a file system that cannot tell: ask the cache instead
    }
    willNeed(fd, offset, length);
    errno = EAGAIN;
    return -1;
}

void LinuxFileReader::willNeed(int fd, uint64_t offset, uint64_t length)
{
    uint64_t since = 0;
    if (!fromDisk(fd, offset, length, since))
        return; // in place already
    {
        Shard &shard = shardOf(fd);
        std::lock_guard lock(shard.mutex);
        uint64_t &hinted = shard.files[fd].hinted;
        hinted = std::max(hinted, offset + length);
    }
    posix_fadvise(fd, off_t(offset), off_t(length), POSIX_FADV_WILLNEED);
}

void LinuxFileReader::close(int fd)
{
    uint64_t since = kCached;
    uint64_t hinted = 0;
    uint64_t letGoTo = 0;
    {
        Shard &shard = shardOf(fd);
        std::lock_guard lock(shard.mutex);
        if (const auto file = shard.files.find(fd); file != shard.files.end()) {
            since = file->second.since;
            hinted = file->second.hinted;
            letGoTo = file->second.letGoTo;
            shard.files.erase(file);
        }
    }
    // What was asked for but never read (a stop, a read error) goes as well.
    if (since != kCached && hinted > std::max(since, letGoTo))
        letGo(fd, std::max(since, letGoTo), hinted);
    ::close(fd);
}

} // namespace platform

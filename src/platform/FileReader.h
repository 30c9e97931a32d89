#pragma once

#include "platform/OpenBelow.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace platform {

// What opening a file found: its length and who it is.
struct OpenedFile {
    uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// Reads file contents for checksums and leaves the system's cache as it found it: what was
// cached stays, what only this reading brought in is let go again.
class FileReader {
public:
    virtual ~FileReader() = default;

    // Opens a regular file read-only and tells its length. A link at the end of the path is
    // followed only when asked; anything but a regular file (a FIFO, a device) is refused
    // without blocking. A path longer than the system's limit is opened too, through its
    // folders one part at a time, never through a link. Returns a descriptor, or -1 with
    // errno set.
    virtual int open(const std::string &path, OpenedFile &opened, bool followLink = false) = 0;
    // Opens the regular file at `relative` below the open folder `folder`, whatever its
    // length, never through a link and never above the folder. Otherwise as open().
    virtual int openBelow(int folder, const std::string &relative, OpenedFile &opened) = 0;
    // Opens the folder at `relative` below the open folder `folder` as openBelow opens a file,
    // for opening files below it in turn (O_PATH: it is not read). Returns a descriptor the
    // caller closes itself, or -1 with errno set.
    virtual int openFolderBelow(int folder, const std::string &relative) = 0;
    // Reads up to `length` bytes at `offset`; fewer only at the end of the file. Returns the
    // bytes read, or -1 with errno set.
    virtual ssize_t read(int fd, void *buffer, size_t length, uint64_t offset) = 0;
    // Reads as read() does, but only when the cache holds all of the range, never waiting on
    // the disk; a warm file is read without asking the cache about it first. Otherwise -1 with
    // errno set (EAGAIN when part of the range is not cached): the system has then started
    // reading the range in, as willNeed() asks, and a read() finds it there.
    virtual ssize_t readCached(int fd, void *buffer, size_t length, uint64_t offset) = 0;
    // Asks the system to start reading the range now and returns at once, so that the reads
    // of several files wait on the disk side by side; a later read() finds the range in
    // place. What the hint brings into the cache is let go like what reads bring in, by
    // close() at the latest.
    virtual void willNeed(int fd, uint64_t offset, uint64_t length) = 0;
    virtual void close(int fd) = 0;
};

class LinuxFileReader : public FileReader {
public:
    using Resolve = platform::Resolve;
    explicit LinuxFileReader(Resolve resolve = Resolve::InOneCall) : resolve_(resolve) {}

    int open(const std::string &path, OpenedFile &opened, bool followLink = false) override;
    int openBelow(int folder, const std::string &relative, OpenedFile &opened) override;
    int openFolderBelow(int folder, const std::string &relative) override;
    ssize_t read(int fd, void *buffer, size_t length, uint64_t offset) override;
    ssize_t readCached(int fd, void *buffer, size_t length, uint64_t offset) override;
    void willNeed(int fd, uint64_t offset, uint64_t length) override;
    void close(int fd) override;

private:
    // Keeps what reading the descriptor needs to know.
    int track(int fd, const OpenedFile &opened);
    // Whether reading the range through the descriptor brings it into the cache, and where
    // the descriptor first found the file out of it.
    bool fromDisk(int fd, uint64_t offset, size_t length, uint64_t &since);

    struct Tracked {
        uint64_t size = 0;
        uint64_t since = 0;      // where reads first found the file out of the cache (all of an unknown one)
        bool restCached = false; // all from where it was first read on is cached
        uint64_t hinted = 0;     // the end of the furthest range asked for from disk
        uint64_t letGoTo = 0;    // reads have let go of everything from `since` to here
    };
    // Many threads open, read and close files at once, each its own: the descriptors are
    // spread over locks of their own, so that they seldom wait for one another.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<int, Tracked> files;
    };
    static constexpr unsigned kShards = 64;
    Shard &shardOf(int fd) { return shards_[unsigned(fd) % kShards]; }

    const Resolve resolve_;
    std::array<Shard, kShards> shards_;
};

} // namespace platform

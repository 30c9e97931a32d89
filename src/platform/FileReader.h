#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform {

// Reads file contents for checksums without filling the system's cache with them.
class FileReader {
public:
    virtual ~FileReader() = default;

    // Opens a regular file read-only and tells its length. A link at the end of the path is
    // followed only when asked; anything but a regular file (a FIFO, a device) is refused
    // without blocking. Returns a descriptor, or -1 with errno set.
    virtual int open(const std::string &path, uint64_t &size, bool followLink = false) = 0;
    // Reads up to `length` bytes at `offset`, retrying short reads until the length is met or
    // the file ends. Returns the bytes read, or -1 with errno set.
    virtual ssize_t read(int fd, void *buffer, size_t length, uint64_t offset) = 0;
    // The bytes in the range were read once and are not needed again.
    virtual void dropCache(int fd, uint64_t offset, uint64_t length) = 0;
    virtual void close(int fd) = 0;
};

class LinuxFileReader : public FileReader {
public:
    int open(const std::string &path, uint64_t &size, bool followLink = false) override;
    ssize_t read(int fd, void *buffer, size_t length, uint64_t offset) override;
    void dropCache(int fd, uint64_t offset, uint64_t length) override;
    void close(int fd) override;
};

} // namespace platform

#pragma once

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
class FileReader;
struct OpenedFile;
} // namespace platform

// A file as the digester reads it: how it is opened and named, and its two digests. Despite
// their names, crc and headCrc hold CRC-64 values (whole file, first 1024 bytes); 0 means not
// computed yet.
struct DigestTarget {
    uint64_t fileSize = 0;
    uint64_t crc = 0;
    uint64_t headCrc = 0;

    virtual ~DigestTarget() = default;
    // A descriptor of the file, or -1 with errno set.
    virtual int open(platform::FileReader &reader, platform::OpenedFile &opened) const = 0;
    // The file's path, for the log.
    virtual std::string path() const = 0;
};

// One file found by the duplicate search.
struct FileRecord : DigestTarget {
    std::string filePathName;
    // Who the file was when the search saw it: a copy is deleted only while it still is.
    dev_t device = 0;
    ino_t inode = 0;
    bool isLink = false; // inside a bundle only: a link, compared by its target
    QDateTime modificationDate;
    // The times the search saw, nanoseconds since the epoch: a copy rewritten in place keeps
    // its inode and may keep its size, never these.
    int64_t modified = 0;
    int64_t changed = 0;

    int open(platform::FileReader &reader, platform::OpenedFile &opened) const override;
    std::string path() const override { return filePathName; }
    // The last path component; worked out when asked, as tens of thousands of records are
    // held at once.
    std::string fileName() const { return filePathName.substr(filePathName.find_last_of('/') + 1); }
};

using FileItemPtr = std::shared_ptr<FileRecord>;
// Files of equal contents; the file that started the search for the group comes last.
using FileGroup = std::vector<FileItemPtr>;

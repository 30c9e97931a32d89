#pragma once

#include "duplicat/fileAttrbItem.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace platform {
class FileReader;
}

struct DigestLimits {
    // Whole files are read in blocks, and a file is reopened once its descriptor has read
    // past the bound (every 1 GiB with the defaults).
    size_t blockSize = 4 * 1024 * 1024;
    uint64_t reopenBound = 0x3FFFFFFF;
    // Inside a bundle a link counts as the file it points to.
    bool followLinks = false;
};

// The digester and comparer of the duplicate search: the CRC-64 of a file's first 1024
// bytes and of the whole file, each stored in the record and computed only when asked.
// One thread at a time.
class algorithm {
public:
    static constexpr size_t kPrefixBytes = 1024;

    // A set `stop` flag makes a running whole-file digest fail at its next block.
    explicit algorithm(const std::atomic<bool> *stop = nullptr, DigestLimits limits = {});
    algorithm(const algorithm &) = delete;
    algorithm &operator=(const algorithm &) = delete;

    // Stores the CRC-64 of the first 1024 bytes (fewer in a shorter file) in md5_1k.
    bool getMD5_1K(fileAttrbItem &item);
    // Stores the CRC-64 of the whole file in md5 (and md5_1k when that is still 0, from the
    // same bytes). An empty file, a file that cannot be opened and a read error give no.
    bool getMD5(fileAttrbItem &item);

    // The probe's group among `sameSize`, the other ungrouped files of its size in list
    // order: the members with equal contents, in order, then the probe. No when there is
    // no other file of its size or its own digest fails.
    bool getDuplicateFile(const FileItemPtr &probe, const std::vector<FileItemPtr> &sameSize,
                          FileGroup &result);
    bool findFileWithMd5(const std::vector<FileItemPtr> &candidates, FileGroup &out,
                         const FileItemPtr &probe);

private:
    bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    std::shared_ptr<platform::FileReader> reader_;
    const std::atomic<bool> *stop_;
    DigestLimits limits_;
    // The work buffer of the prefix reads; allocated without touching its pages.
    std::unique_ptr<char[]> buffer_;
};

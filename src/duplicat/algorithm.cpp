/*
 * Computes the two digests of a record through the platform FileReader and uses them to find a
 * probe's equal files. Prefix reads use the member buffer. Whole-file reads stream blocks,
 * carrying the CRC from block to block. A digest of 0 means not yet computed, so a stored value is
 * reused. The page cache for each range read is dropped afterwards.
 */
#include "duplicat/algorithm.h"

#include "duplicat/crc.h"
#include "platform/DisplayPath.h"
#include "platform/FileReader.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <algorithm>

// The buffer is at least kPrefixBytes, so a prefix read always fits in it.
algorithm::algorithm(const std::atomic<bool> *stop, DigestLimits limits)
    : reader_(platform::services().fileReader), stop_(stop), limits_(limits),
      buffer_(new char[std::max(limits.blockSize, kPrefixBytes)])
{
}

bool algorithm::getMD5_1K(fileAttrbItem &item)
{
    uint64_t size = 0;
    const int fd = reader_->open(item.filePathName, size, limits_.followLinks);
    if (fd < 0) {
        platform::log(QStringLiteral("open file:%1 failed").arg(platform::displayPath(item.filePathName)));
        return false;
    }
    // A shorter file yields all its bytes. An empty file gives n = 0 and the CRC of no bytes,
    // which is kInitial, not 0.
    const ssize_t n = reader_->read(fd, buffer_.get(), kPrefixBytes, 0);
    if (n >= 0) {
        item.md5_1k = crc::crc64(buffer_.get(), static_cast<uint32_t>(n));
        reader_->dropCache(fd, 0, static_cast<uint64_t>(n));
    } else {
        platform::log(QStringLiteral("read file:%1 failed").arg(platform::displayPath(item.filePathName)));
    }
    reader_->close(fd);
    return n >= 0;
}

bool algorithm::getMD5(fileAttrbItem &item)
{
    uint64_t size = 0;
    int fd = reader_->open(item.filePathName, size, limits_.followLinks);
    if (fd < 0) {
        platform::log(QStringLiteral("open file failed:%1").arg(platform::displayPath(item.filePathName)));
        return false;
    }
    // An empty file fails, and its md5 stays 0.
    if (size == 0) {
        reader_->close(fd);
        return false;
    }

    const size_t blockSize = limits_.blockSize;
    // From the thread's heap: pages a previous call touched are reused, where a fresh
    // mapping per call would fault in and zero every page again.
    std::unique_ptr<char[]> block(new char[blockSize]);
    uint64_t value = 0;
    uint64_t offset = 0;       // where the current descriptor started
    uint64_t readThrough = 0;  // bytes read through the current descriptor
    bool head = true;
    // The loop ends on the first short read. A file that is an exact multiple of the block size
    // needs one more read of 0 bytes, which leaves the CRC unchanged. Example: 8 MiB with 4 MiB
    // blocks reads 4, 4, then 0.
    for (;;) {
        if (stopped()) {
            reader_->close(fd);
            return false;
        }
        const uint64_t at = offset + readThrough;
        const ssize_t n = reader_->read(fd, block.get(), blockSize, at);
        if (n < 0) {
            platform::log(QStringLiteral("read file:%1 failed").arg(platform::displayPath(item.filePathName)));
            reader_->close(fd);
            return false;
        }
        value = crc::crc64Buffer(block.get(), static_cast<uint32_t>(n), head, value);
        // Filled from the first block's first min(n, 1024) bytes, which gives the same value
        // getMD5_1K would.
        if (head && item.md5_1k == 0)
            item.md5_1k = crc::crc64(block.get(), static_cast<uint32_t>(std::min<size_t>(n, kPrefixBytes)));
        head = false;
        reader_->dropCache(fd, at, static_cast<uint64_t>(n));
        if (static_cast<size_t>(n) < blockSize) {
            reader_->close(fd);
            item.md5 = value;
            return true;
        }
        readThrough += static_cast<uint64_t>(n);
        // With the defaults, 256 blocks of 4 MiB make 1073741824 bytes, which exceeds 0x3FFFFFFF,
        // so the file is reopened. Reads are positioned, so offset + readThrough resumes exactly
        // at 1 GiB.
        if (readThrough > limits_.reopenBound) {
            reader_->close(fd);
            offset += readThrough;
            readThrough = 0;
            fd = reader_->open(item.filePathName, size, limits_.followLinks);
            if (fd < 0) {
                platform::log(QStringLiteral("open file :%1 failed").arg(platform::displayPath(item.filePathName)));
                return false;
            }
        }
    }
}

bool algorithm::getDuplicateFile(const FileItemPtr &probe, const std::vector<FileItemPtr> &sameSize,
                                 FileGroup &result)
{
    if (!probe || sameSize.empty())
        return false;
    return findFileWithMd5(sameSize, result, probe);
}

// The probe's whole digest comes first, so its prefix digest is usually filled as a side effect.
// Candidates are compared by prefix first, so a mismatch costs only 1024 bytes. A candidate whose
// digest fails is skipped. An empty probe fails in getMD5, so it is never grouped. With no match
// the result is true and `out` stays empty.
bool algorithm::findFileWithMd5(const std::vector<FileItemPtr> &candidates, FileGroup &out,
                                const FileItemPtr &probe)
{
    if (probe->md5 == 0 && !getMD5(*probe))
        return false;
    if (probe->md5_1k == 0 && !getMD5_1K(*probe))
        return false;
    for (const FileItemPtr &candidate : candidates) {
        // On stop, partial results are dropped and the call reports failure.
        if (stopped()) {
            out.clear();
            return false;
        }
        if (candidate->md5_1k == 0 && !getMD5_1K(*candidate))
            continue;
        if (candidate->md5_1k != probe->md5_1k)
            continue;
        if (candidate->md5 == 0 && !getMD5(*candidate))
            continue;
        if (candidate->md5 == probe->md5)
            out.push_back(candidate);
    }
    if (!out.empty())
        out.push_back(probe);
    return true;
}

#pragma once

#include "duplicates/DuplicateCleanerDeps.h"
#include "duplicates/FileRecord.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class ReadBlocks;

namespace platform {
class FileReader;
}

struct DigestLimits {
    // Whole files are read in blocks of at most this size, and a file is reopened once its
    // descriptor has read past the bound (every 1 GiB with the defaults).
    size_t blockSize = 4 * 1024 * 1024;
    uint64_t reopenBound = 0x3FFFFFFF;
    // The blocks of all threads of a search together; with many threads each block is
    // smaller. Larger blocks were no faster, warm or cold, on two to eight processors. Files
    // under 16 KiB are compared outside it, in 32 KiB each digester has of its own.
    size_t poolBytes = 1024 * 1024;
};

// The digester and comparer of the duplicate search: the CRC-64 of a file's first 1024
// bytes and of the whole file, each stored in the record and computed only when asked.
// One thread at a time.
class Digester {
public:
    static constexpr size_t kPrefixBytes = 1024;
    // The head digest of a file whose first bytes are `bytes`, of which only the first
    // kPrefixBytes count: every reader of heads works it out here, so that their digests agree.
    static uint64_t headDigest(const char *bytes, size_t n);
    // The probe is read once more for every share of this many other files, so that a large
    // group keeps a bounded number of descriptors open.
    static constexpr size_t kOpenAtOnce = 32;
    // Files a digester holds open at most: a share of heads asked for, the copies among the
    // share before kept open for their comparison, and the probe.
    static constexpr size_t kMostOpenFiles = kOpenAtOnce + kOpenAtOnce / 2 + 1;

    // A set `stop` flag makes a running whole-file digest fail at its next block. Digesters
    // of one search share `blocks` (sharedBlocks); without, the digester has a pool of its
    // own, as large as the limits' pool for many. Files are read through the deps' reader.
    explicit Digester(const std::atomic<bool> *stop = nullptr, DigestLimits limits = {},
                      std::shared_ptr<ReadBlocks> blocks = nullptr, const DuplicateCleanerDeps &deps = {});
    ~Digester();
    // Read blocks for `threads` digesters reading at once, within the limits' pool size.
    static std::shared_ptr<ReadBlocks> sharedBlocks(const DigestLimits &limits, unsigned threads);
    Digester(const Digester &) = delete;
    Digester &operator=(const Digester &) = delete;

    // Stores the CRC-64 of the first 1024 bytes (fewer in a shorter file) in headCrc.
    bool computeHeadCrc(DigestTarget &item);
    // Stores the CRC-64 of the whole file in crc (and headCrc when that is still 0, from the
    // same bytes). An empty file, a file that cannot be opened and a read error give no.
    bool computeCrc(DigestTarget &item);
    // Reads `probe` and `others` side by side, block by block, storing the whole-file CRC-64
    // of each file read to its end, and tells for each of `others` whether all its bytes are
    // the probe's. No (and nothing marked equal) when the probe itself cannot be read, is
    // empty, or a stop came.
    bool compareContents(DigestTarget &probe, const std::vector<DigestTarget *> &others, std::vector<char> &same);

    // The probe's copies among `sameSize`, the other ungrouped files of its size in list
    // order: the positions in `sameSize` of the files with equal contents, in order. Equal
    // CRCs are not trusted alone: every copy is compared with the probe byte for byte. No
    // when there is no other file of its size or the probe cannot be read.
    bool getDuplicateFile(DigestTarget &probe, const std::vector<DigestTarget *> &sameSize,
                          std::vector<size_t> &copies);
    bool findFileWithCrc(const std::vector<DigestTarget *> &candidates, std::vector<size_t> &copies,
                         DigestTarget &probe);

private:
    struct Stream;
    // Opens the heads not read yet of targets[from, to) and asks for them, so that their
    // reads wait on the disk side by side; computeHeadCrc reads them through these descriptors,
    // and a comparison that follows reads on through them.
    void askForHeads(const std::vector<DigestTarget *> &targets, size_t from, size_t to);
    // The descriptor a head was asked for or read through, no longer the list's; -1 if none.
    int takeAsked(const DigestTarget &target);
    void closeAsked(const DigestTarget &target);
    void closeAskedHeads();
    bool openStream(Stream &stream, const char *failure);
    // Reads the stream's next block; -1 on a failure (logged).
    ssize_t readStream(Stream &stream, char *block, size_t blockSize);
    // Continues the stream's CRC from `from` over the block it read (from the initial value
    // at the head), and stores it once the stream has ended.
    void digestBlock(Stream &stream, const char *block, size_t n, uint64_t from, bool head);
    void closeStream(Stream &stream);

    bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    std::shared_ptr<platform::FileReader> reader_;
    const std::atomic<bool> *stop_;
    DigestLimits limits_;
    std::shared_ptr<ReadBlocks> blocks_;
    std::array<char, kPrefixBytes> prefix_;
    std::unique_ptr<char[]> smallBlocks_; // the probe's and another's, for small files
    std::vector<std::pair<DigestTarget *, int>> askedHeads_;
};

#include "duplicates/Digester.h"

#include "duplicates/Crc64.h"
#include "duplicates/ReadBlocks.h"
#include "platform/DisplayPath.h"
#include "platform/FileReader.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Blocks are no larger than the file needs, but not so small that reads become many.
constexpr uint64_t kSmallestBlock = 64 * 1024;
// Files shorter than this are compared in blocks of the digester's own, of this size.
constexpr size_t kSmallBlock = 16 * 1024;
// Blocks of a shared pool are at least this large, even when many threads share it.
constexpr size_t kSmallestSharedBlock = 128 * 1024;

// Called right after the failing call, while errno still tells why.
void logFailure(const char *format, const std::string &path)
{
    const int error = errno;
    platform::log(QString::fromLatin1(format).arg(platform::displayPath(path)) + ": " + platform::errnoText(error));
}

} // namespace

uint64_t Digester::headDigest(const char *bytes, size_t n)
{
    return Crc64::crc64(bytes, static_cast<uint32_t>(std::min(n, kPrefixBytes)));
}

int FileRecord::open(platform::FileReader &reader, platform::OpenedFile &opened) const
{
    return reader.open(filePathName, opened);
}

// One file read from its start, block after block, reopened once its descriptor has read
// past the bound.
struct Digester::Stream {
    DigestTarget *item;
    int fd = -1;
    uint64_t base = 0;    // where the current descriptor started
    uint64_t through = 0; // bytes read through it
    uint64_t value = 0;   // the CRC of what was read, where it is kept
    bool ended = false;
    bool same = true; // every byte so far is the probe's
};

Digester::Digester(const std::atomic<bool> *stop, DigestLimits limits, std::shared_ptr<ReadBlocks> blocks,
                   const DuplicateCleanerDeps &deps)
    : reader_(deps.fileReader),
      stop_(stop),
      limits_(limits),
      blocks_(blocks ? std::move(blocks) : sharedBlocks(limits, 1))
{
}

Digester::~Digester() = default;

std::shared_ptr<ReadBlocks> Digester::sharedBlocks(const DigestLimits &limits, unsigned threads)
{
    // Each thread compares with two blocks; the total stays the limits' pool size.
    const size_t each = limits.poolBytes / (2 * std::max(1u, threads));
    const size_t blockSize = std::min(limits.blockSize, std::max(each, kSmallestSharedBlock));
    return std::make_shared<ReadBlocks>(blockSize, std::max<size_t>(2, limits.poolBytes / blockSize));
}

void Digester::askForHeads(const std::vector<DigestTarget *> &targets, size_t from, size_t to)
{
    for (size_t k = from; k < std::min(to, targets.size()); ++k) {
        DigestTarget &target = *targets[k];
        if (target.headCrc != 0)
            continue;
        platform::OpenedFile opened;
        const int fd = target.open(*reader_, opened);
        if (fd < 0)
            continue; // computeHeadCrc tries again and tells
        reader_->willNeed(fd, 0, kPrefixBytes);
        askedHeads_.emplace_back(&target, fd);
    }
}

int Digester::takeAsked(const DigestTarget &target)
{
    const auto asked =
        std::find_if(askedHeads_.begin(), askedHeads_.end(), [&](const auto &a) { return a.first == &target; });
    if (asked == askedHeads_.end())
        return -1;
    const int fd = asked->second;
    askedHeads_.erase(asked);
    return fd;
}

void Digester::closeAsked(const DigestTarget &target)
{
    if (const int fd = takeAsked(target); fd >= 0)
        reader_->close(fd);
}

void Digester::closeAskedHeads()
{
    for (const auto &[target, fd] : askedHeads_)
        reader_->close(fd);
    askedHeads_.clear();
}

bool Digester::computeHeadCrc(DigestTarget &item)
{
    int fd = takeAsked(item);
    const bool asked = fd >= 0;
    if (!asked) {
        platform::OpenedFile opened;
        fd = item.open(*reader_, opened);
    }
    if (fd < 0) {
        logFailure("open file:%1 failed", item.path());
        return false;
    }
    const ssize_t n = reader_->read(fd, prefix_.data(), kPrefixBytes, 0);
    if (n >= 0)
        item.headCrc = headDigest(prefix_.data(), size_t(n));
    else
        logFailure("read file:%1 failed", item.path());
    // An asked head stays open for the comparison that may follow, which then neither opens
    // the file again nor checks who it is again.
    if (asked && n >= 0)
        askedHeads_.emplace_back(&item, fd);
    else
        reader_->close(fd);
    return n >= 0;
}

bool Digester::computeCrc(DigestTarget &item)
{
    std::vector<char> none;
    return compareContents(item, {}, none);
}

bool Digester::openStream(Stream &stream, const char *failure)
{
    platform::OpenedFile opened;
    stream.fd = takeAsked(*stream.item);
    if (stream.fd < 0)
        stream.fd = stream.item->open(*reader_, opened);
    if (stream.fd < 0) {
        logFailure(failure, stream.item->path());
        return false;
    }
    return true;
}

void Digester::closeStream(Stream &stream)
{
    if (stream.fd >= 0)
        reader_->close(stream.fd);
    stream.fd = -1;
}

ssize_t Digester::readStream(Stream &stream, char *block, size_t blockSize)
{
    if (stream.through > limits_.reopenBound) {
        closeStream(stream);
        stream.base += stream.through;
        stream.through = 0;
        if (!openStream(stream, "open file :%1 failed"))
            return -1;
    }
    const uint64_t at = stream.base + stream.through;
    const ssize_t n = reader_->read(stream.fd, block, blockSize, at);
    if (n < 0) {
        logFailure("read file:%1 failed", stream.item->path());
        return -1;
    }
    if (at == 0 && stream.item->headCrc == 0)
        stream.item->headCrc = headDigest(block, size_t(n));
    stream.through += static_cast<uint64_t>(n);
    stream.ended = static_cast<size_t>(n) < blockSize;
    // The next block is on its way while this one is compared.
    if (!stream.ended && stream.through <= limits_.reopenBound)
        reader_->willNeed(stream.fd, at + uint64_t(n), blockSize);
    return n;
}

void Digester::digestBlock(Stream &stream, const char *block, size_t n, uint64_t from, bool head)
{
    stream.value = Crc64::crc64Buffer(block, static_cast<uint32_t>(n), head, from);
    if (stream.ended)
        stream.item->crc = stream.value;
}

bool Digester::compareContents(DigestTarget &probe, const std::vector<DigestTarget *> &others, std::vector<char> &same)
{
    same.assign(others.size(), 0);
    size_t blockSize = kSmallBlock;
    char *probeBlock = nullptr;
    char *otherBlock = nullptr;
    std::optional<ReadBlocks::Lease> lease;
    if (probe.fileSize < kSmallBlock && blocks_->blockSize() >= kSmallestBlock) {
        // A small file is read whole, in one read as from a shared block, into the digester's
        // own blocks: taking the shared ones would make the threads queue on their lock file
        // after file.
        if (!smallBlocks_)
            smallBlocks_.reset(new char[2 * kSmallBlock]);
        probeBlock = smallBlocks_.get();
        otherBlock = probeBlock + kSmallBlock;
    } else {
        blockSize = std::clamp<uint64_t>(probe.fileSize + 1, std::min<uint64_t>(kSmallestBlock, blocks_->blockSize()),
                                         blocks_->blockSize());
        lease.emplace(blocks_->take(others.empty() ? 1 : 2));
        probeBlock = (*lease)[0];
        otherBlock = others.empty() ? nullptr : (*lease)[1];
    }
    size_t first = 0;
    do {
        Stream p{&probe};
        if (!openStream(p, "open file failed:%1"))
            return false;
        reader_->willNeed(p.fd, 0, blockSize);
        std::vector<Stream> share;
        const size_t end = std::min(others.size(), first + kOpenAtOnce);
        for (size_t k = first; k < end; ++k) {
            share.push_back(Stream{others[k]});
            if (openStream(share.back(), "open file failed:%1"))
                reader_->willNeed(share.back().fd, 0, blockSize);
            else
                share.back().same = false;
        }
        const auto closeAll = [&] {
            closeStream(p);
            for (Stream &s : share)
                closeStream(s);
        };
        bool empty = true;
        while (!p.ended) {
            const bool head = p.base + p.through == 0;
            const uint64_t before = p.value;
            const ssize_t n = stopped() ? -1 : readStream(p, probeBlock, blockSize);
            if (n < 0) {
                closeAll();
                same.assign(others.size(), 0);
                return false;
            }
            digestBlock(p, probeBlock, static_cast<size_t>(n), before, head);
            empty = empty && n == 0;
            for (Stream &s : share) {
                if (s.fd < 0 || s.ended) {
                    s.same = false; // shorter than the probe, or unreadable
                    continue;
                }
                const ssize_t m = readStream(s, otherBlock, blockSize);
                if (m < 0) {
                    closeStream(s);
                    s.same = false;
                    continue;
                }
                if (s.same && m == n && std::memcmp(probeBlock, otherBlock, static_cast<size_t>(n)) == 0) {
                    // Equal bytes have the probe's digest: it is not worked out twice.
                    if (s.ended)
                        s.item->crc = p.value;
                    continue;
                }
                // A file that parted from the probe keeps a digest of its own, which up to
                // here is the probe's.
                digestBlock(s, otherBlock, static_cast<size_t>(m), s.same ? before : s.value, head);
                s.same = false;
            }
        }
        closeAll();
        if (empty) {
            probe.crc = 0; // an empty file never has a whole-file digest
            return false;
        }
        for (size_t k = first; k < end; ++k)
            same[k] = share[k - first].same && share[k - first].ended;
        first = end;
    } while (first < others.size());
    return true;
}

bool Digester::getDuplicateFile(DigestTarget &probe, const std::vector<DigestTarget *> &sameSize,
                                std::vector<size_t> &copies)
{
    if (sameSize.empty())
        return false;
    return findFileWithCrc(sameSize, copies, probe);
}

bool Digester::findFileWithCrc(const std::vector<DigestTarget *> &candidates, std::vector<size_t> &copies,
                               DigestTarget &probe)
{
    // Heads are asked for a share at a time, before the first of the share is read.
    struct Asked {
        Digester &self;
        ~Asked() { self.closeAskedHeads(); }
    } asked{*this};
    askForHeads({&probe}, 0, 1);
    askForHeads(candidates, 0, kOpenAtOnce);
    if (probe.headCrc == 0 && !computeHeadCrc(probe))
        return false;
    std::vector<size_t> alike;
    std::vector<DigestTarget *> others;
    for (size_t k = 0; k < candidates.size(); ++k) {
        DigestTarget &candidate = *candidates[k];
        if (stopped())
            return false;
        if (k % kOpenAtOnce == 0 && k > 0)
            askForHeads(candidates, k, k + kOpenAtOnce);
        if (candidate.headCrc == 0 && !computeHeadCrc(candidate))
            continue;
        // Whole-file CRCs that differ prove different contents without a read; equal ones
        // prove nothing.
        if (candidate.headCrc != probe.headCrc
            || (candidate.crc != 0 && probe.crc != 0 && candidate.crc != probe.crc)) {
            closeAsked(candidate);
            continue;
        }
        // Only the first few are compared through the descriptors their heads were read by, so
        // that the descriptors held beside a share of heads asked for stay bounded.
        if (alike.size() >= kOpenAtOnce / 2)
            closeAsked(candidate);
        alike.push_back(k);
        others.push_back(&candidate);
    }
    if (others.empty())
        return true;
    std::vector<char> same;
    if (!compareContents(probe, others, same))
        return false;
    for (size_t k = 0; k < alike.size(); ++k)
        if (same[k])
            copies.push_back(alike[k]);
    return true;
}

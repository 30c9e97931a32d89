#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The read blocks of one search, shared by all its threads: at most `count` blocks of
// `blockSize` bytes exist, however many threads read. A block is allocated when first
// needed and kept for the next taker, whose reads then find its pages in place.
class ReadBlocks {
public:
    ReadBlocks(size_t blockSize, size_t count);
    ReadBlocks(const ReadBlocks &) = delete;
    ReadBlocks &operator=(const ReadBlocks &) = delete;

    // Blocks held until the lease ends.
    class Lease {
    public:
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&) = delete;
        ~Lease();
        char *operator[](size_t i) const { return blocks_[i].get(); }

    private:
        friend class ReadBlocks;
        Lease(ReadBlocks &owner, std::vector<std::unique_ptr<char[]>> blocks);
        ReadBlocks *owner_;
        std::vector<std::unique_ptr<char[]>> blocks_;
    };

    size_t blockSize() const { return blockSize_; }
    size_t count() const { return count_; }
    // `n` blocks at once (so that two takers never hold one each and wait for the other's),
    // waiting while fewer are free. `n` is at most count().
    Lease take(size_t n);

private:
    void giveBack(std::vector<std::unique_ptr<char[]>> &blocks);

    const size_t blockSize_;
    const size_t count_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<char[]>> free_;
    size_t made_ = 0;
};

/*
 * Hands out blocks of a fixed size without ever making more than count of them. take waits under
 * the mutex until the free blocks plus the ones not yet made cover the request. It reuses free
 * blocks first and allocates the rest after unlocking. A Lease hands its blocks back through
 * giveBack when it ends, and giveBack wakes the waiters.
 */
#include "duplicates/ReadBlocks.h"

#include <cassert>

ReadBlocks::ReadBlocks(size_t blockSize, size_t count) : blockSize_(blockSize), count_(count) {}

ReadBlocks::Lease::Lease(ReadBlocks &owner, std::vector<std::unique_ptr<char[]>> blocks)
    : owner_(&owner), blocks_(std::move(blocks))
{
}

ReadBlocks::Lease::Lease(Lease &&other) noexcept : owner_(other.owner_), blocks_(std::move(other.blocks_))
{
    // The moved-from lease must hold nothing, or its destructor would give the same blocks back a
    // second time.
    other.blocks_.clear();
}

ReadBlocks::Lease::~Lease()
{
    if (!blocks_.empty())
        owner_->giveBack(blocks_);
}

ReadBlocks::Lease ReadBlocks::take(size_t n)
{
    assert(n <= count_);
    std::unique_lock lock(mutex_);
    // The assert on n keeps this wait from lasting forever. For example, with count 8, all 8 made
    // and 3 free, a take of 4 waits until a lease ends.
    freed_.wait(lock, [&] { return free_.size() + (count_ - made_) >= n; });
    std::vector<std::unique_ptr<char[]>> taken;
    taken.reserve(n);
    while (taken.size() < n && !free_.empty()) {
        taken.push_back(std::move(free_.back()));
        free_.pop_back();
    }
    const size_t fresh = n - taken.size();
    // made_ is raised before unlocking, so a taker arriving while these blocks are allocated
    // cannot push the total past count.
    made_ += fresh;
    lock.unlock();
    // new char[] leaves the pages untouched: only what reads fill is ever resident.
    for (size_t i = 0; i < fresh; ++i)
        taken.emplace_back(new char[blockSize_]);
    return Lease(*this, std::move(taken));
}

void ReadBlocks::giveBack(std::vector<std::unique_ptr<char[]>> &blocks)
{
    {
        std::lock_guard lock(mutex_);
        for (auto &block : blocks)
            free_.push_back(std::move(block));
    }
    blocks.clear();
    // Every waiter is woken, because each may need a different number of blocks.
    freed_.notify_all();
}

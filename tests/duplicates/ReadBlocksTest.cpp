/*
 * Checks ReadBlocks, a pool of fixed-size blocks that threads lease, and the pool
 * Digester::sharedBlocks sizes from DigestLimits. In the first test 64 tasks on 8 threads each
 * lease two blocks, and neither the most held at once nor the number of distinct block addresses
 * may exceed the total of four.
 */
#include "duplicates/ReadBlocks.h"
#include "duplicates/Digester.h"
#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

TEST(ReadBlocks, ThreadsShareAFixedTotalAndEachGetsItsTurn)
{
    ReadBlocks blocks(4096, 4);
    std::atomic<int> out{0};
    std::atomic<int> most{0};
    std::atomic<int> leases{0};
    std::mutex mutex;
    std::set<char *> distinct;
    platform::Dispatch::parallelFor(
        64,
        [&](size_t i) {
            const ReadBlocks::Lease lease = blocks.take(2);
            const int now = out += 2;
            // Raises most to now unless another thread has already stored more;
            // compare_exchange_weak reloads seen on each failure.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            lease[0][0] = lease[1][4095] = char(i); // the whole block is there to use
            {
                std::lock_guard lock(mutex);
                distinct.insert(lease[0]);
                distinct.insert(lease[1]);
            }
            out -= 2;
            ++leases;
        },
        nullptr, 8);
    EXPECT_EQ(leases, 64);
    EXPECT_LE(most, 4);
    EXPECT_LE(distinct.size(), 4u) << "a returned block is used again, never a new one beyond the total";
}

TEST(ReadBlocks, SharedPoolKeepsItsTotalWhateverTheThreadCount)
{
    const DigestLimits limits;
    for (unsigned threads : {1u, 2u, 8u, 64u}) {
        const auto blocks = Digester::sharedBlocks(limits, threads);
        // Whatever the thread count, the pool stays within its byte budget and block size and has
        // at least two blocks.
        EXPECT_LE(blocks->blockSize() * blocks->count(), limits.poolBytes) << threads;
        EXPECT_LE(blocks->blockSize(), limits.blockSize) << threads;
        EXPECT_GE(blocks->count(), 2u) << threads;
    }
    EXPECT_EQ(Digester::sharedBlocks(limits, 2)->count(), 4u) << "two threads: a pair each";
}

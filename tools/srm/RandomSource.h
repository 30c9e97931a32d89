#pragma once

#include <cstddef>
#include <cstdint>

// xoshiro256**: fast enough that random passes run at the disk's speed, seeded by the kernel.
class RandomSource {
public:
    RandomSource();
    uint64_t next();
    void fill(unsigned char *data, size_t size);

private:
    uint64_t s_[4];
};

/*
 * Produces pass bytes with xoshiro256** over four 64-bit state words seeded by getrandom.
 */
#include "RandomSource.h"

#include <cstring>
#include <sys/random.h>
#include <unistd.h>

namespace {

uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

} // namespace

RandomSource::RandomSource()
{
    // When the kernel cannot fill all 32 bytes, each word is seeded from the pid mixed with that
    // word's own address.
    if (getrandom(s_, sizeof s_, 0) != static_cast<ssize_t>(sizeof s_))
        for (uint64_t &word : s_)
            word = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(&word);
}

uint64_t RandomSource::next()
{
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

void RandomSource::fill(unsigned char *data, size_t size)
{
    size_t at = 0;
    // For size 13: one output fills bytes 0 to 7, then five outputs give one low byte each.
    for (; at + 8 <= size; at += 8) {
        const uint64_t word = next();
        std::memcpy(data + at, &word, 8);
    }
    for (; at < size; ++at)
        data[at] = static_cast<unsigned char>(next());
}

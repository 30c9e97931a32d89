#pragma once

#include <cstdint>

// CRC-64 with the Jones polynomial, bit-reflected, started at all ones and not inverted at
// the end. Stateless; safe from any thread.
class crc {
public:
    crc() = delete;

    static constexpr uint64_t kInitial = 0xFFFFFFFFFFFFFFFFull;
    static constexpr uint64_t kReflectedPolynomial = 0x95AC9329AC4BC9B5ull;

    // The CRC of `size` bytes from the initial value. An absent buffer gives 0.
    static uint64_t crc64(const void *buffer, uint32_t size);
    // Continues `previous` over the bytes, or starts from the initial value when `isHead`.
    // An absent buffer gives 0; no bytes give the starting value unchanged.
    static uint64_t crc64Buffer(const void *buffer, uint32_t size, bool isHead, uint64_t previous);
};

#pragma once

#include <cstddef>
#include <cstdint>

// CRC-64 with the Jones polynomial, bit-reflected, started at all ones and not inverted at
// the end. Stateless; safe from any thread.
class Crc64 {
public:
    Crc64() = delete;

    static constexpr uint64_t kInitial = 0xFFFFFFFFFFFFFFFFull;
    static constexpr uint64_t kReflectedPolynomial = 0x95AC9329AC4BC9B5ull;

    // The CRC of `size` bytes from the initial value. An absent buffer gives 0.
    static uint64_t crc64(const void *buffer, uint32_t size);
    // Continues `previous` over the bytes, or starts from the initial value when `isHead`.
    // An absent buffer gives 0; no bytes give the starting value unchanged.
    static uint64_t crc64Buffer(const void *buffer, uint32_t size, bool isHead, uint64_t previous);

    // The ways of computing it. Both give the same values; the calls above take the fastest
    // this processor runs, and tests and the benchmark call each one directly.
    // Folding multiplies 16 bytes at a time (PCLMULQDQ on x86-64, PMULL on arm64); WideFolding
    // 64 (AVX-512).
    enum class Method { Table, Folding, WideFolding };
    static bool runs(Method method);
    // Continues `value` over the bytes; the method must run on this processor.
    static uint64_t update(Method method, uint64_t value, const void *buffer, size_t size);
};

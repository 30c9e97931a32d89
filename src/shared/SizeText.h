#pragma once

#include <QString>

#include <cstdint>

// Size texts count in 1000-based units and read the same under every locale.
class SizeText {
public:
    SizeText() = delete;

    // "0.00 KB" for 0; KB up to 999,999 bytes, MB up to 999,999,999, GB above (never TB).
    static QString format(uint64_t bytes);
    // "%.0f byte" up to 999, then KB, MB, GB and TB.
    static QString formatAllUnits(int64_t bytes);
    // Reads a size text back. The number passes through single precision and the product
    // is truncated, so "0.29 KB" gives 289; anything that is not a size text gives 0.
    static uint64_t parse(const QString &text);
};

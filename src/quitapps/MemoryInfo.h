#pragma once

#include <cstdint>
#include <optional>

// One reading of the machine's memory, in bytes.
struct MemoryInfo {
    uint64_t totalMemory = 0;
    uint64_t freeMemory = 0;
    uint64_t wiredMemory = 0;
    uint64_t activeMemory = 0;
    uint64_t inactiveMemory = 0;
    // Total less free and inactive: inactive pages count as available.
    uint64_t usedMomory = 0;
    uint64_t pageIn = 0;
    uint64_t pageOut = 0;
    uint64_t virtualMemory = 0;

    // Used as a share of the total, 0 to 100; nothing when the reading makes no sense (no
    // total, or more free and inactive memory than there is).
    std::optional<float> usedPercent() const;
};

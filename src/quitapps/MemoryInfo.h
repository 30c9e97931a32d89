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
    // What can be handed to programs without swapping: free memory and the caches the
    // kernel can drop (MemAvailable).
    uint64_t availableMemory = 0;
    // Total less available: a page cache grown by file I/O is not counted as used.
    uint64_t usedMomory = 0;
    uint64_t pageIn = 0;
    uint64_t pageOut = 0;
    uint64_t virtualMemory = 0;

    // Used as a share of the total, 0 to 100; nothing when the reading makes no sense (no
    // total, or more available memory than there is).
    std::optional<float> usedPercent() const;
};

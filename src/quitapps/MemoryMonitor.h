#pragma once

#include "quitapps/MemoryInfo.h"

#include <cstdint>
#include <string>

// The machine's memory from /proc/meminfo and /proc/vmstat.
class MemoryMonitor {
public:
    explicit MemoryMonitor(std::string procRoot = "/proc");

    // Reads the counters afresh; 0, or an errno value when a file could not be read (its
    // counters then keep their previous values).
    int getMemoryInfo();
    // Reads and returns a new snapshot.
    MemoryInfo usagePercent();

private:
    struct Counters {
        uint64_t freeKb = 0, availableKb = 0, activeKb = 0, inactiveKb = 0, wiredKb = 0;
        uint64_t pageInKb = 0, pageOutKb = 0, faults = 0;
    };

    std::string procRoot_;
    uint64_t pagesize_ = 4096;
    uint64_t totalMemory_ = 0;
    Counters vmstat_;
};

#pragma once

#include "quitapps/TaskManagerInfo.h"
#include "shared/RunningApplications.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CpuMonitor;
class MemoryMonitor;
class SmartAttribute;

namespace platform {
class Clock;
}

// Where Quit APPs' applications and figures come from, and the clock of its ticks; by
// default this machine's processes, /proc and first disk, and the services' clock. Listing,
// sampling and the disk are used on a worker, one call at a time each; force quit on the
// main thread.
struct QuitAppsDeps {
    QuitAppsDeps();

    std::function<std::vector<RunningApplication>()> applications;
    std::function<uint64_t(int pid)> residentBytes;
    std::function<RunningApplications::Quit(const TaskManagerInfo &)> forceQuit;
    std::shared_ptr<CpuMonitor> cpuMonitor;
    std::shared_ptr<MemoryMonitor> memoryMonitor;
    std::shared_ptr<SmartAttribute> smartAttribute;
    std::shared_ptr<platform::Clock> clock;
};

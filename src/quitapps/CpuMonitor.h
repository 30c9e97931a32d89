#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Busy time of every CPU between two readings of /proc/stat. Use it from one thread at a
// time: each sample replaces the one the next is measured from.
class CpuMonitor {
public:
    // One CPU's share of the interval: nice time counts as user, iowait as idle, irq,
    // softirq and steal as system.
    struct Load {
        float system = 0;
        float user = 0;
    };

    explicit CpuMonitor(std::string procRoot = "/proc");

    // Takes the first sample; the number of CPUs, 0 when /proc/stat cannot be read.
    uint32_t getNumCPUs();
    // Per-CPU loads since the previous sample, in CPU order. Nothing when the file cannot be
    // read, or when the number of CPUs changed: that sample becomes the new base.
    std::optional<std::vector<Load>> monitorCPU();

    // The whole machine's load, 0 to 1: the mean of user + system over the CPUs.
    static float machineLoad(const std::vector<Load> &loads);

private:
    struct Ticks {
        uint64_t user = 0, system = 0, idle = 0, nice = 0;
    };
    bool read(std::vector<Ticks> &sample) const;

    std::string procRoot_;
    std::vector<Ticks> priorCPUTicks_;
};

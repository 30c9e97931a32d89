/*
 * Reads per-CPU tick counters from the stat file under the proc root and turns the difference
 * between two readings into each CPU's system and user share. getNumCPUs stores the first reading;
 * each monitorCPU call measures against the stored reading and then replaces it, so getNumCPUs
 * must come first. machineLoad averages the shares into one figure.
 */
#include "quitapps/CpuMonitor.h"

#include <algorithm>
#include <fstream>
#include <sstream>

CpuMonitor::CpuMonitor(std::string procRoot) : procRoot_(std::move(procRoot)) {}

bool CpuMonitor::read(std::vector<Ticks> &sample) const
{
    std::ifstream in(procRoot_ + "/stat");
    if (!in)
        return false;
    sample.clear();
    for (std::string line; std::getline(in, line);) {
        // "cpu" alone is the sum; "cpuN" lines are the CPUs.
        if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 || line[3] < '0' || line[3] > '9')
            continue;
        std::istringstream fields(line);
        std::string name;
        uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        fields >> name >> user >> nice >> system >> idle;
        if (!fields)
            return false;
        // Older kernels stop after idle; the missing columns stay 0.
        fields >> iowait >> irq >> softirq >> steal;
        // Folds eight columns into four: irq, softirq and steal join system, iowait joins idle.
        sample.push_back({user, system + irq + softirq + steal, idle + iowait, nice});
    }
    return !sample.empty();
}

uint32_t CpuMonitor::getNumCPUs()
{
    std::vector<Ticks> sample;
    if (!read(sample))
        return 0;
    priorCPUTicks_ = std::move(sample);
    return uint32_t(priorCPUTicks_.size());
}

std::optional<std::vector<CpuMonitor::Load>> CpuMonitor::monitorCPU()
{
    std::vector<Ticks> sample;
    if (priorCPUTicks_.empty() || !read(sample))
        return std::nullopt;
    // With a different CPU count the indices no longer pair up, so the new reading only becomes
    // the base.
    if (sample.size() != priorCPUTicks_.size()) {
        priorCPUTicks_ = std::move(sample);
        return std::nullopt;
    }
    // A counter that went back (a CPU brought back online, say) counts as no time.
    const auto delta = [](uint64_t now, uint64_t before) { return now >= before ? now - before : 0; };
    std::vector<Load> loads;
    loads.reserve(sample.size());
    for (size_t i = 0; i < sample.size(); ++i) {
        const Ticks &now = sample[i], &before = priorCPUTicks_[i];
        const uint64_t user = delta(now.user, before.user), system = delta(now.system, before.system),
                       idle = delta(now.idle, before.idle), nice = delta(now.nice, before.nice);
        uint64_t total = user + system + idle + nice;
        // A CPU with no ticks in the interval shows 0 load instead of dividing by zero.
        if (total == 0)
            total = 1;
        // Example: user 30, nice 10, system 20, idle 40 ticks give system 0.2 and user 0.4.
        loads.push_back({float(double(system) / double(total)), float(double(user + nice) / double(total))});
    }
    priorCPUTicks_ = std::move(sample);
    return loads;
}

float CpuMonitor::machineLoad(const std::vector<Load> &loads)
{
    if (loads.empty())
        return 0;
    float sum = 0;
    for (const Load &load : loads)
        sum += load.user + load.system;
    // Example: CPU shares 0.6 and 0.2 average to 0.4; the clamp keeps float rounding within 0 to
    // 1.
    return std::clamp(sum / float(loads.size()), 0.0f, 1.0f);
}

/*
 * Reads memory figures from meminfo and vmstat under a proc root. getMemoryInfo parses each file
 * into a name-to-number map and copies the wanted entries, still in kilobytes, into the counters;
 * usagePercent calls it and turns the counters into a MemoryInfo in bytes, with used memory as
 * total less available.
 */
#include "quitapps/MemoryMonitor.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

// "Name: value" or "name value" lines, as /proc/meminfo and /proc/vmstat write them.
bool readTable(const std::string &path, std::map<std::string, uint64_t> &table)
{
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        uint64_t value = 0;
        // Lines whose second field is not a number are skipped; the colon after meminfo names is
        // dropped so both files share one lookup form, and a repeated name keeps its last value.
        if (fields >> name >> value) {
            if (!name.empty() && name.back() == ':')
                name.pop_back();
            table[name] = value;
        }
    }
    return true;
}

} // namespace

MemoryMonitor::MemoryMonitor(std::string procRoot) : procRoot_(std::move(procRoot)) {}

int MemoryMonitor::getMemoryInfo()
{
    if (const long size = ::sysconf(_SC_PAGESIZE); size > 0)
        pagesize_ = uint64_t(size);
    std::map<std::string, uint64_t> meminfo, vmstat;
    if (!readTable(procRoot_ + "/meminfo", meminfo) || !meminfo.count("MemTotal")) {
        platform::log(QStringLiteral("host_statistics failed: no MemTotal readable in %1/meminfo")
                          .arg(platform::displayPath(procRoot_)));
        return ENOENT;
    }
    // meminfo counts kilobytes; a missing key reads as 0 through operator[].
    totalMemory_ = meminfo["MemTotal"] * 1024;
    vmstat_.freeKb = meminfo["MemFree"];
    vmstat_.activeKb = meminfo["Active"];
    vmstat_.inactiveKb = meminfo["Inactive"];
    vmstat_.wiredKb = meminfo["Unevictable"];
    // Kernels before 3.14 do not say; free and inactive pages are the nearest they give.
    vmstat_.availableKb = meminfo.count("MemAvailable") ? meminfo["MemAvailable"] : vmstat_.freeKb + vmstat_.inactiveKb;
    if (!readTable(procRoot_ + "/vmstat", vmstat))
        return ENOENT;
    // pgpgin and pgpgout count kilobytes despite their names.
    vmstat_.pageInKb = vmstat["pgpgin"];
    vmstat_.pageOutKb = vmstat["pgpgout"];
    vmstat_.faults = vmstat["pgfault"];
    return 0;
}

MemoryInfo MemoryMonitor::usagePercent()
{
    getMemoryInfo();
    MemoryInfo info;
    info.totalMemory = totalMemory_;
    info.freeMemory = vmstat_.freeKb * 1024;
    info.wiredMemory = vmstat_.wiredKb * 1024;
    info.activeMemory = vmstat_.activeKb * 1024;
    info.inactiveMemory = vmstat_.inactiveKb * 1024;
    info.availableMemory = vmstat_.availableKb * 1024;
    // Used is set only when available does not exceed total; otherwise it stays 0 and usedPercent
    // gives nothing.
    if (info.availableMemory <= info.totalMemory)
        info.usedMomory = info.totalMemory - info.availableMemory;
    info.pageIn = vmstat_.pageInKb * 1024;
    info.pageOut = vmstat_.pageOutKb * 1024;
    // Page faults times page size: 1000 faults at 4096 bytes give 4096000.
    info.virtualMemory = vmstat_.faults * pagesize_;
    return info;
}

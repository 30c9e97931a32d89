// Quit APPs reads the kernel's texts under /proc and /sys: the load, memory and process
// readers must hold whatever those files say. The input is the texts in turn, each ended by
// an 0x1E byte: /proc/stat, /proc/meminfo, /proc/vmstat, /proc/<pid>/stat, a hwmon
// temperature, and a second /proc/stat.
#include "platform/HwmonSmartDevice.h"
#include "platform/ProcessTable.h"
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

void put(const std::string &path, const std::string &text)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string root = [] {
        char name[] = "/tmp/pumicor-fuzz-proc-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    std::vector<std::string> texts(6);
    size_t part = 0;
    for (size_t i = 0; i < size && part < texts.size(); ++i) {
        if (data[i] == 0x1e)
            ++part;
        else
            texts[part].push_back(char(data[i]));
    }
    put(root + "/stat", texts[0]);
    put(root + "/meminfo", texts[1]);
    put(root + "/vmstat", texts[2]);
    put(root + "/temp", texts[4]);

    CpuMonitor cpu(root);
    cpu.getNumCPUs();
    put(root + "/stat", texts[5]);
    if (const auto loads = cpu.monitorCPU())
        CpuMonitor::machineLoad(*loads);

    MemoryMonitor memory(root);
    if (memory.getMemoryInfo() == 0)
        memory.usagePercent().usedPercent();

    platform::ProcStat::parse(texts[3]);

    platform::HwmonSmartDevice disk(root + "/temp");
    platform::SmartDevice::Block block{};
    disk.readData(block);
    return 0;
}

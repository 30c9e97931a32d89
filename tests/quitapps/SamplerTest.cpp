/*
 * Tests CpuMonitor and MemoryMonitor on files in a TempTree. A CpuMonitor reads a base sample when
 * built. Each monitorCPU gives per-CPU busy fractions since the last good sample, or nothing when
 * it cannot compare, and machineLoad averages them. MemoryMonitor::usagePercent reads meminfo and
 * vmstat into a MemoryInfo whose usedPercent is empty when the figures make no sense.
 */
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A /proc/stat with one line per CPU: user nice system idle iowait irq softirq steal.
std::string statText(const std::vector<std::array<uint64_t, 8>> &cpus)
{
    // The aggregate line stays the same in every call, so the loads below come only from the cpuN
    // lines. The two zero columns and the trailing lines must be skipped by the parser.
    std::string text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
    for (size_t i = 0; i < cpus.size(); ++i) {
        text += "cpu" + std::to_string(i);
        for (uint64_t value : cpus[i])
            text += ' ' + std::to_string(value);
        text += " 0 0\n";
    }
    return text + "intr 1 2 3\nctxt 99\nbtime 1700000000\n";
}

// The machine's load for a step from `before` to `after`, or -1 when the sample is discarded.
float loadOf(const std::vector<std::array<uint64_t, 8>> &before, const std::vector<std::array<uint64_t, 8>> &after)
{
    TempTree proc;
    proc.file("stat", statText(before));
    // Built on `before`, so that file is the base and one monitorCPU measures the step to `after`.
    CpuMonitor monitor(proc.root());
    EXPECT_EQ(monitor.getNumCPUs(), before.size());
    proc.file("stat", statText(after));
    const auto loads = monitor.monitorCPU();
    return loads ? CpuMonitor::machineLoad(*loads) : -1;
}

} // namespace

TEST(CpuSampler, MachineLoadTable)
{
    using Cpus = std::vector<std::array<uint64_t, 8>>;
    const Cpus base(8, {100, 10, 50, 1000, 20, 1, 1, 0});
    Cpus quarter = base;
    // Each CPU moves 15 user + 10 system of 100 ticks, the other 75 idle: 25 busy of 100 is 0.25.
    for (auto &cpu : quarter) {
        cpu[0] += 15; // user
        cpu[2] += 10; // system
        cpu[3] += 75; // idle
    }
    Cpus busy = base;
    // No idle ticks move, so all 100 are busy: 1.0.
    for (auto &cpu : busy) {
        cpu[0] += 60;
        cpu[2] += 40;
    }
    // Nice counts as user; iowait as idle; irq, softirq and steal as system.
    Cpus mapped(1, {0, 0, 0, 0, 0, 0, 0, 0});
    // The ticks total 100: user 10 + nice 30, system 5 + irq, softirq and steal 15, and idle 20 +
    // iowait 20. Busy is 60, so the load is 0.6, with user 0.4 and system 0.2 as the next test
    // checks.
    Cpus mappedAfter(1, {10, 30, 5, 20, 20, 5, 5, 5});
    Cpus back = base;
    // User goes down 50 while idle rises 100, so the step is counted as 0 busy of 100.
    back[0][0] -= 50; // a counter that went back counts as 0
    back[0][3] += 100;

    EXPECT_FLOAT_EQ(loadOf(base, base), 0.0f) << "idle: no counter moved";
    EXPECT_FLOAT_EQ(loadOf(base, busy), 1.0f) << "all busy";
    EXPECT_FLOAT_EQ(loadOf(base, quarter), 0.25f) << "8 CPUs at 25 %";
    EXPECT_FLOAT_EQ(loadOf(mapped, mappedAfter), 0.6f)
        << "user 10 + nice 30 + system 5 + irq, softirq, steal 15 of 100";
    EXPECT_FLOAT_EQ(loadOf(base, back), 0.0f) << "a counter going back";
}

TEST(CpuSampler, PerCpuFractionsAndMapping)
{
    TempTree proc;
    proc.file("stat", statText({{0, 0, 0, 0, 0, 0, 0, 0}}));
    CpuMonitor monitor(proc.root());
    ASSERT_EQ(monitor.getNumCPUs(), 1u);
    proc.file("stat", statText({{10, 30, 5, 20, 20, 5, 5, 5}}));
    const auto loads = monitor.monitorCPU();
    ASSERT_TRUE(loads && loads->size() == 1);
    EXPECT_FLOAT_EQ((*loads)[0].user, 0.4f);
    EXPECT_FLOAT_EQ((*loads)[0].system, 0.2f);
}

TEST(CpuSampler, ACpuCountChangeRebasesInsteadOfIndexingPast)
{
    TempTree proc;
    const std::array<uint64_t, 8> idle{0, 0, 0, 100, 0, 0, 0, 0};
    proc.file("stat", statText(std::vector(8, idle)));
    CpuMonitor monitor(proc.root());
    ASSERT_EQ(monitor.getNumCPUs(), 8u);

    proc.file("stat", statText(std::vector(7, std::array<uint64_t, 8>{50, 0, 0, 150, 0, 0, 0, 0})));
    // The count change gives no figure but makes the 7-CPU sample the base. The next step, user
    // +50 and idle +50 per CPU, gives 0.5.
    EXPECT_FALSE(monitor.monitorCPU()) << "8 then 7 CPUs: no figure this time";
    proc.file("stat", statText(std::vector(7, std::array<uint64_t, 8>{100, 0, 0, 200, 0, 0, 0, 0})));
    const auto loads = monitor.monitorCPU();
    ASSERT_TRUE(loads);
    EXPECT_EQ(loads->size(), 7u);
    EXPECT_FLOAT_EQ(CpuMonitor::machineLoad(*loads), 0.5f) << "measured from the 7-CPU sample";
}

TEST(CpuSampler, UnreadableStatGivesNothingAndKeepsTheBase)
{
    TempTree proc;
    CpuMonitor monitor(proc.root());
    EXPECT_EQ(monitor.getNumCPUs(), 0u);
    EXPECT_FALSE(monitor.monitorCPU()) << "no first sample";

    proc.file("stat", statText({{0, 0, 0, 100, 0, 0, 0, 0}}));
    ASSERT_EQ(monitor.getNumCPUs(), 1u);
    // Without stat the call fails, and the base stays the user 0 idle 100 sample. So user +100 and
    // idle +100 give 0.5.
    std::filesystem::remove(proc.path("stat"));
    EXPECT_FALSE(monitor.monitorCPU());
    proc.file("stat", statText({{100, 0, 0, 200, 0, 0, 0, 0}}));
    const auto loads = monitor.monitorCPU();
    ASSERT_TRUE(loads);
    EXPECT_FLOAT_EQ(CpuMonitor::machineLoad(*loads), 0.5f) << "measured from the last good sample";
}

TEST(MemorySampler, UsedIsWhatIsNotAvailable)
{
    struct Case {
        const char *what;
        uint64_t totalKb, freeKb, inactiveKb;
        std::optional<uint64_t> availableKb;
        std::optional<float> percent;
    };
    // In kB, as meminfo gives them.
    const uint64_t gb = 1024 * 1024;
    const Case cases[] = {
        // After a few GB of file I/O: little is free, the page cache is inactive, most is available.
        {"page cache", 16 * gb, gb / 2, gb * 5 / 2, 16 * gb - gb / 2, 3.125f},
        {"under pressure", 16 * gb, gb / 4, gb / 4, 4 * gb, 75.0f},
        {"all available", 16 * gb, 16 * gb, 0, 16 * gb, 0.0f},
        {"an old kernel", 16 * gb, 1 * gb, 5 * gb, std::nullopt, 62.5f},
        {"no total", 0, 0, 0, 0, std::nullopt},
        {"more available than there is", 4 * gb, 3 * gb, 0, 5 * gb, std::nullopt},
    };
    // Used is total minus MemAvailable: 0.5 of 16 GB gives 3.125 % and 4 of 16 gives 75 %. Without
    // MemAvailable, free + inactive counts as available: 1 + 5 of 16 gives 62.5 %. A zero total,
    // or more available than total, gives no figure. The kB counts and pgpgin come back multiplied
    // by 1024.
    for (const Case &c : cases) {
        TempTree proc;
        proc.file("meminfo", "MemTotal:       " + std::to_string(c.totalKb)
                                 + " kB\nMemFree:        " + std::to_string(c.freeKb) + " kB\n"
                                 + (c.availableKb ? "MemAvailable:   " + std::to_string(*c.availableKb) + " kB\n" : "")
                                 + "Active:         1000 kB\nInactive:       " + std::to_string(c.inactiveKb)
                                 + " kB\nUnevictable:    8 kB\n");
        proc.file("vmstat", "pgpgin 10\npgpgout 20\npgfault 3\n");
        MemoryMonitor monitor(proc.root());
        const MemoryInfo info = monitor.usagePercent();
        EXPECT_EQ(info.usedPercent(), c.percent) << c.what;
        EXPECT_EQ(info.activeMemory, 1000u * 1024);
        EXPECT_EQ(info.wiredMemory, 8u * 1024);
        EXPECT_EQ(info.pageIn, 10u * 1024);
    }
}

TEST(MemorySampler, AnUnreadableFileKeepsThePreviousCountersAndLogs)
{
    ServicesScope scope;
    TempTree proc;
    // No MemAvailable, so free + inactive gives 500 of 1000 kB, or 50 %. With the file removed,
    // the old counters give 50 again, and a single failure line is logged.
    proc.file("meminfo", "MemTotal: 1000 kB\nMemFree: 250 kB\nInactive: 250 kB\n");
    MemoryMonitor monitor(proc.root());
    EXPECT_EQ(monitor.usagePercent().usedPercent(), 50.0f);
    std::filesystem::remove(proc.path("meminfo"));
    EXPECT_EQ(monitor.usagePercent().usedPercent(), 50.0f);
    EXPECT_EQ(scope.log->lines().filter("host_statistics failed: no MemTotal readable in").size(), 1);
}

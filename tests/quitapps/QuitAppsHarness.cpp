/*
 * Backs the harness with fake /proc files for the CPU and memory monitors and builds a
 * QuitAppsDeps. Its lambdas share one mutex-guarded Shared block with the test through a captured
 * shared_ptr. The test can therefore change running apps, refusals and temperature while the
 * page's work reads them, and Shared stays alive as long as any lambda does. waitUntil polls a
 * condition while pumping Qt events.
 */
#include "QuitAppsHarness.h"

#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Hands out a data block whose temperature attribute holds what the test set.
class FakeDisk : public platform::SmartDevice {
public:
    explicit FakeDisk(std::shared_ptr<QuitAppsHarness::Shared> shared) : shared_(std::move(shared)) {}
    int enableOperations() override { return 0; }
    int readData(Block &block) override
    {
        // The first table entry gets id 194 at offset 2 and its lowest raw byte at offset 7. The
        // int8_t cast stores a negative temperature as one signed byte, for example -10 as 0xF6.
        block.fill(0);
        block[2] = 194;
        std::lock_guard lock(shared_->mutex);
        block[7] = uint8_t(int8_t(shared_->temperature));
        return 0;
    }
    int readThresholds(Block &) override { return 0; }

private:
    std::shared_ptr<QuitAppsHarness::Shared> shared_;
};

} // namespace

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before the clock, so one that already holds returns true at once,
    // even with ms of 0.
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QuitAppsHarness::QuitAppsHarness()
{
    // Each CPU starts at idle 1000, so a later stat moving 100 ticks per CPU gives easy fractions.
    // MemAvailable is 6291456 of 16777216 kB, which is 37.5 % available and so 62.5 % used.
    proc.file("stat", "cpu  0 0 0 0\ncpu0 0 0 0 1000 0 0 0 0\ncpu1 0 0 0 1000 0 0 0 0\n");
    proc.file("meminfo",
              "MemTotal: 16777216 kB\nMemFree: 1048576 kB\nMemAvailable: 6291456 kB\nInactive: 5242880 kB\n");
    proc.file("vmstat", "pgpgin 1\n");
}

QuitAppsDeps QuitAppsHarness::deps() const
{
    QuitAppsDeps deps;
    deps.clock = clock;
    // The snapshot is taken first. While holdListings is set, the call marks listingHeld and
    // blocks on released, which frees the mutex. A test must clear holdListings and notify
    // released to let it return.
    deps.applications = [shared = shared] {
        std::unique_lock lock(shared->mutex);
        auto running = shared->running;
        shared->listingHeld = shared->holdListings;
        shared->released.wait(lock, [&] { return !shared->holdListings; });
        shared->listingHeld = false;
        return running;
    };
    deps.residentBytes = [](int pid) { return uint64_t(pid) * 1000000; };
    // A refused pid records nothing. A row without processes records its own pID, and otherwise
    // every process pid in it is recorded.
    deps.forceQuit = [shared = shared](const TaskManagerInfo &row) {
        std::lock_guard lock(shared->mutex);
        if (shared->refusing.count(row.pID))
            return RunningApplications::Quit::Refused;
        if (row.processes.empty())
            shared->killed.push_back(row.pID);
        for (const platform::ProcessId &process : row.processes)
            shared->killed.push_back(process.pid);
        return RunningApplications::Quit::Sent;
    };
    deps.cpuMonitor = std::make_shared<CpuMonitor>(proc.root());
    deps.memoryMonitor = std::make_shared<MemoryMonitor>(proc.root());
    deps.smartAttribute = std::make_shared<SmartAttribute>([shared = shared](const std::string &) {
        std::lock_guard lock(shared->mutex);
        ++shared->opens;
        // Counts every open; a temperature below -128, which cannot fit the signed byte FakeDisk
        // writes, stands for no disk.
        return shared->temperature < -128 ? nullptr : std::make_unique<FakeDisk>(shared);
    });
    return deps;
}

void QuitAppsHarness::setRunning(const std::vector<std::pair<int, QString>> &apps)
{
    std::lock_guard lock(shared->mutex);
    shared->running.clear();
    for (const auto &[pid, name] : apps)
        shared->running.push_back({pid, uint64_t(pid) * 10, name, "icon-" + name, "/apps/" + name.toStdString()});
}

std::vector<int> QuitAppsHarness::pidsOf(const std::vector<TaskManagerInfo> &rows)
{
    std::vector<int> pids;
    for (const TaskManagerInfo &row : rows)
        pids.push_back(row.pID);
    return pids;
}

std::vector<bool> QuitAppsHarness::ticksOf(const std::vector<TaskManagerInfo> &rows)
{
    std::vector<bool> out;
    for (const TaskManagerInfo &row : rows)
        out.push_back(row.bIsSelected);
    return out;
}

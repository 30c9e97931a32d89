/*
 * Builds the default sources: new CPU, memory and disk monitors, the services' clock, and three
 * functions that share one RunningApplications object.
 */
#include "quitapps/QuitAppsDeps.h"

#include "platform/Services.h"
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"
#include "quitapps/SmartAttribute.h"

QuitAppsDeps::QuitAppsDeps()
    : cpuMonitor(std::make_shared<CpuMonitor>()),
      memoryMonitor(std::make_shared<MemoryMonitor>()),
      smartAttribute(std::make_shared<SmartAttribute>()),
      clock(platform::services().clock)
{
    auto running = std::make_shared<RunningApplications>(RunningApplications::defaultRoots());
    applications = [running] { return running->list(); };
    residentBytes = [running](int pid) { return running->residentBytes(pid); };
    forceQuit = [running](const TaskManagerInfo &row) {
        // Rebuilds the application from the row's fields, its process list included, for the force
        // quit.
        return running->forceQuit({row.pID, row.startTime, row.name, row.icon, row.desktopFile, row.processes});
    };
}

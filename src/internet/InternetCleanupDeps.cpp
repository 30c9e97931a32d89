/*
 * Builds the default InternetCleanupDeps from this machine: the standard application folders, the
 * bundle's EraserHistory property list, and the platform services for mounts, folders, clock,
 * modal runner and workspace. running, end and isRunning share one RunningApplications object and
 * its roots. lockHolders turns profile locks into the processes that hold them under those roots'
 * /proc. askClose and safariNotice stay empty for the page to fill.
 */
#include "internet/InternetCleanupDeps.h"

#include "internet/RunningBrowsers.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "shared/StandardPlaces.h"

#include <csignal>
#include <unistd.h>

InternetCleanupDeps::InternetCleanupDeps()
    : applicationFolders(StandardPlaces::applicationFolders()),
      eraserHistory(platform::PropertyList::read(platform::Bundle::resourcePath("EraserHistory", "plist")).toMap()),
      home(KindRules::Home::current()),
      mounts(platform::services().mounts),
      programFolders(platform::services().folders->roots().programFolders),
      writable([](const std::string &folder) { return access(folder.c_str(), W_OK) == 0; }),
      clock(platform::services().clock),
      modal(platform::services().modal),
      workspace(platform::services().workspace)
{
    auto roots = RunningApplications::defaultRoots();
    auto applications = std::make_shared<RunningApplications>(roots);
    running = [applications] { return applications->list(); };
    // Asks with SIGTERM through forceQuit. The returned Quit tells whether the signal was sent.
    end = [applications](const RunningApplication &app) { return applications->forceQuit(app, SIGTERM); };
    isRunning = [proc = roots.proc](const RunningApplication &app) {
        const auto stat = platform::ProcStat::read(proc, app.pid);
        // A matching start time keeps a reused pid from counting. The zombie 'Z' and dead 'X'
        // states count as ended.
        return stat.ok && stat.startTime == app.startTime && stat.state != 'Z' && stat.state != 'X';
    };
    char host[256] = {};
    // The zeroed buffer and the size minus one keep the name terminated even when it is cut short.
    gethostname(host, sizeof host - 1);
    holders = lockHolders(roots.proc, host);
}

std::function<std::vector<RunningApplication>(const std::vector<ProfileLock> &)>
InternetCleanupDeps::lockHolders(const std::string &procRoot, const std::string &hostName)
{
    // A lock with no live holder adds nothing, so the result may be shorter than the list of
    // locks.
    return [procRoot, hostName](const std::vector<ProfileLock> &locks) {
        std::vector<RunningApplication> found;
        for (const ProfileLock &lock : locks)
            if (auto holder = RunningBrowsers::holder(lock, procRoot, hostName))
                found.push_back(*holder);
        return found;
    };
}

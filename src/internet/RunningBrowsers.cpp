/*
 * Finds the running browsers to close before a scan or a cleaning. forScan and forClean match
 * running applications by name. locksOf gathers the profile locks of ticked browsers, and holder
 * follows each lock to a live process through /proc, reading the pid from the lock link, the
 * process's stat and its open file descriptors. Every match goes through add, which keeps one
 * entry per pid and grows the comma-joined names that note() puts in the prompt.
 */
#include "internet/RunningBrowsers.h"

#include "platform/Catalog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Returns the link's target, or an empty string when readlink fails, reads nothing, or fills the
// whole buffer, since the target may then be cut short.
std::string linkTarget(const std::string &path)
{
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? std::string(target, size_t(length)) : std::string();
}

// The pid a lock names, or 0 when it names none (or one of another machine).
int lockedBy(const ProfileLock &lock, const std::string &hostName)
{
    const std::string target = linkTarget(lock.link);
    std::string host, pid;
    // Chromium-family lock: the pid follows the last dash, so a host name that holds dashes still
    // splits right; e.g. "box-1-4321" gives host "box-1" and pid "4321".
    if (lock.link.ends_with("/SingletonLock")) {
        const size_t dash = target.rfind('-');
        if (dash == std::string::npos)
            return 0;
        host = target.substr(0, dash);
        pid = target.substr(dash + 1);
        if (!hostName.empty() && host != hostName)
            return 0;
    } else {
        // Firefox lock: the pid is whatever follows the last ":+".
        const size_t plus = target.rfind(":+");
        if (plus == std::string::npos)
            return 0;
        pid = target.substr(plus + 2);
    }
    // Only 1 to 9 digits pass, which keeps the number within int for atoi; an empty pid, a sign or
    // a space means no pid.
    if (pid.empty() || pid.size() > 9
        || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::atoi(pid.c_str());
}

// Whether the process has a file below the folder open.
bool holdsBelow(const std::string &fdFolder, const std::string &folder)
{
    const std::unique_ptr<platform::Catalog::Folder> fds = platform::LinuxCatalog().open(fdFolder, true);
    if (!fds)
        return false;
    std::vector<std::string> names;
    fds->readNames(names);
    // The /proc fd links name resolved paths, so a folder reached through a link is also compared
    // by its real path; if realpath fails, only the path as given is tried.
    char *real = realpath(folder.c_str(), nullptr);
    const std::string realFolder = real ? real : folder;
    std::free(real);
    for (const std::string &name : names) {
        const std::string open = linkTarget(fdFolder + "/" + name);
        // The trailing slash keeps "Profile 10/x" from matching the folder "Profile 1", and it
        // means the folder itself does not count, only what lies below it.
        for (const std::string &below : {folder + "/", realFolder + "/"})
            if (open.starts_with(below))
                return true;
    }
    return false;
}

} // namespace

QString RunningBrowsers::note() const
{
    return QString("Please close your %1 browser to start clean!").arg(names);
}

void RunningBrowsers::add(const RunningApplication &app)
{
    // A pid already listed is dropped, so forScan, forClean and addHolders together name each
    // process once.
    if (std::any_of(apps.begin(), apps.end(), [&app](const auto &known) { return known.pid == app.pid; }))
        return;
    names = names.isEmpty() ? app.name : names + "," + app.name;
    apps.push_back(app);
}

RunningBrowsers RunningBrowsers::forScan(const std::vector<RunningApplication> &running)
{
    RunningBrowsers found;
    for (const auto &app : running) {
        if (app.name.contains("Safari") || app.name == "Google Chrome" || app.name == "Opera" || app.name == "Firefox")
            found.add(app);
    }
    return found;
}

RunningBrowsers RunningBrowsers::forClean(const std::vector<RunningApplication> &running, const BrowserList &browsers)
{
    RunningBrowsers found;
    for (const auto &app : running) {
        for (const auto &browser : browsers) {
            if (browser->name == app.name && browser->isSelect != 0)
                found.add(app);
        }
    }
    return found;
}

void RunningBrowsers::addHolders(const std::vector<RunningApplication> &holders)
{
    for (const auto &app : holders)
        add(app);
}

std::vector<ProfileLock> RunningBrowsers::locksOf(const BrowserList &browsers)
{
    std::vector<ProfileLock> locks;
    for (const auto &browser : browsers) {
        if (browser->isSelect == 0)
            continue;
        for (const auto &kind : browser->kinds) {
            const KindTarget &target = kind->target;
            // A lock is listed once per browser name and link, however many of that browser's
            // kinds share it.
            const bool known = std::any_of(locks.begin(), locks.end(), [&](const ProfileLock &lock) {
                return lock.browser == browser->name && lock.link == target.lockLink;
            });
            if (!target.lockLink.empty() && !known)
                locks.push_back({browser->name, target.lockFolder, target.lockLink});
        }
    }
    return locks;
}

std::optional<RunningApplication> RunningBrowsers::holder(const ProfileLock &lock, const std::string &procRoot,
                                                          const std::string &hostName)
{
    // Zero means the lock names no pid, or names another host's process.
    const int pid = lockedBy(lock, hostName);
    if (pid <= 0)
        return std::nullopt;
    const std::string process = procRoot + "/" + std::to_string(pid);
    const platform::ProcStat stat = platform::ProcStat::read(procRoot, pid);
    // Zombie ('Z') and dead ('X') processes hold nothing. An unreadable exe link drops a process
    // that has gone or runs no program. A process with no file open below the folder makes the
    // lock count as stale, as when its pid now belongs to another process.
    if (!stat.ok || stat.state == 'Z' || stat.state == 'X' || linkTarget(process + "/exe").empty()
        || !holdsBelow(process + "/fd", lock.folder))
        return std::nullopt;
    // The holder takes the browser name from the list, not its own process name, so the prompt
    // names the browser the user ticked.
    return RunningApplication{pid, stat.startTime, lock.browser, {}, {}};
}

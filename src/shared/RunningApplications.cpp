/*
 * Lists the user's running applications by reading the process table and matching each process to
 * a desktop entry through ApplicationMatcher. list drives everything: it reloads the entries when
 * the application folders or the dpkg status change, finds this program's ancestors once, reads
 * only pids new to seen_, drops those that vanished, rematches window-decided processes, then
 * groups candidates by entry and sorts them by start time. loadEntriesIfChanged must run before
 * readProcess, which uses matcher_ unchecked. forceQuit signals every listed process and folds the
 * results into one answer.
 */
#include "shared/RunningApplications.h"

#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "platform/TopWindows.h"
#include "shared/ApplicationMatcher.h"

#include <algorithm>
#include <unistd.h>

namespace {

std::string baseName(const std::string &path)
{
    // "/usr/bin/foo" gives "foo"; a path without a slash is returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The desktop's own processes, listed never even when an entry names them.
bool isSessionProgram(const std::string &program)
{
    // Built once, on the first call.
    static const std::set<std::string> session = {"Xorg",
                                                  "Xwayland",
                                                  "X",
                                                  "gnome-shell",
                                                  "gnome-session-binary",
                                                  "gnome-session",
                                                  "plasmashell",
                                                  "kwin_x11",
                                                  "kwin_wayland",
                                                  "ksmserver",
                                                  "xfce4-session",
                                                  "xfce4-panel",
                                                  "xfwm4",
                                                  "xfdesktop",
                                                  "lxsession",
                                                  "lxpanel",
                                                  "lxqt-panel",
                                                  "lxqt-session",
                                                  "openbox",
                                                  "mate-session",
                                                  "mate-panel",
                                                  "marco",
                                                  "cinnamon",
                                                  "cinnamon-session",
                                                  "budgie-panel",
                                                  "budgie-wm",
                                                  "mutter",
                                                  "weston",
                                                  "sway",
                                                  "fluxbox",
                                                  "icewm",
                                                  "dbus-daemon",
                                                  "systemd"};
    // Only exact names match.
    return session.count(program) > 0;
}

int64_t modificationStamp(const std::string &path)
{
    platform::Catalog::Entry file;
    // A path that cannot be read gives -1, so a folder missing on both checks compares equal and
    // one that appears changes the stamps.
    return platform::LinuxCatalog().stat(path, file, true) ? file.modified : -1;
}

} // namespace

RunningApplications::Roots RunningApplications::defaultRoots()
{
    Roots roots;
    const platform::StandardFolders::Roots folders = platform::StandardFolders::forCurrentUser().roots();
    // The user's own folder comes first, so its entries win over those of the system folders.
    roots.applicationDirs.push_back(folders.dataHome + "/applications");
    for (const std::string &dir : folders.dataDirs)
        roots.applicationDirs.push_back(dir + "/applications");
    roots.uid = ::getuid();
    roots.self = int(::getpid());
    roots.home = folders.home;
    roots.programFolders = folders.programFolders;
    // With "/" the status path becomes "//var/lib/dpkg/status", which names the same file.
    roots.packageRoot = "/";
    return roots;
}

// processes_ is built from roots_.proc, which works because roots_ is declared before processes_
// and members are initialised in declaration order.
RunningApplications::RunningApplications(Roots roots) : roots_(std::move(roots)), processes_(roots_.proc) {}

RunningApplications::~RunningApplications() = default;

void RunningApplications::loadEntriesIfChanged()
{
    std::vector<int64_t> stamps;
    for (const std::string &dir : roots_.applicationDirs)
        stamps.push_back(modificationStamp(dir));
    // An installed or removed package changes which files prove its entries.
    if (!roots_.packageRoot.empty())
        stamps.push_back(modificationStamp(roots_.packageRoot + "/var/lib/dpkg/status"));
    // Reloads on the first call, when no matcher exists, and also whenever the matcher found no
    // entries.
    if (stamps == stamps_ && matcher_ && !matcher_->empty())
        return;
    stamps_ = std::move(stamps);
    matcher_ = std::make_unique<const ApplicationMatcher>(
        ApplicationMatcher::Places{roots_.applicationDirs, roots_.home, roots_.programFolders, roots_.packageRoot});
    // Matches made against the old entries no longer hold.
    seen_.clear();
}

RunningApplications::Process RunningApplications::readProcess(int pid) const
{
    Process process;
    const platform::ProcessFacts facts = processes_.facts(pid);
    // Another user's process is kept as a non-candidate, so later calls do not read it again.
    if (facts.owner() != roots_.uid)
        return process;
    const platform::ProcStat stat = facts.stat();
    // The start time is set before the zombie check, so it holds even for processes that are not
    // candidates.
    process.startTime = stat.startTime;
    // Unreadable stat, zombie ('Z') and dead ('X') processes are not listed.
    if (!stat.ok || stat.state == 'Z' || stat.state == 'X')
        return process;
    const std::vector<std::string> arguments = facts.arguments();
    // argv[0] names the program; the short name in stat is the kernel's, cut to 15 bytes.
    const std::string program = arguments.empty() ? std::string() : baseName(arguments.front());
    // Both names are checked, since comm alone may be cut short.
    if (isSessionProgram(program) || isSessionProgram(stat.comm))
        return process;
    // A match from what the desktop recorded at launch is final; otherwise the executable's match
    // is kept as programEntry, the fallback when no window claims the process.
    int entry = matcher_->entryOfLaunch(facts);
    if (entry < 0) {
        process.byWindow = true;
        process.programEntry = entry = matcher_->entryOfExecutable(facts, arguments);
    }
    process.candidate = entry >= 0;
    process.entry = entry;
    return process;
}

void RunningApplications::matchWindows()
{
    // emplace keeps the first window's entry for a pid with several windows.
    std::map<int, int> entryOfPid;
    // Without a windows service the map stays empty and every window-decided process falls back to
    // its executable match.
    if (const auto windows = platform::services().windows)
        for (const platform::TopWindow &window : windows->list())
            if (const int entry = matcher_->entryOfWindow(window); entry >= 0)
                entryOfPid.emplace(window.pid, entry);
    for (auto &[pid, process] : seen_) {
        if (!process.byWindow)
            continue;
        const auto found = entryOfPid.find(pid);
        // Reassigned on every call, so a process whose window closes returns to its executable
        // match.
        process.entry = found != entryOfPid.end() ? found->second : process.programEntry;
        process.candidate = process.entry >= 0;
    }
}

std::set<int> RunningApplications::ancestorsOfSelf() const
{
    std::set<int> chain;
    // Walks parent links up to pid 1; a failed insert means a pid repeated, which ends the loop.
    // Self 500 with parent 400 whose parent is 1 gives {500, 400}.
    for (int pid = roots_.self; pid > 1 && chain.insert(pid).second;)
        pid = processes_.stat(pid).ppid;
    return chain;
}

std::vector<RunningApplication> RunningApplications::list()
{
    loadEntriesIfChanged();
    // Computed once for the object's lifetime.
    if (!ancestorsKnown_) {
        ancestors_ = ancestorsOfSelf();
        ancestorsKnown_ = true;
    }

    std::set<int> alive;
    for (const int pid : processes_.pids()) {
        alive.insert(pid);
        // Only pids not yet in seen_ are read, so each process is matched once while it lives.
        if (!seen_.count(pid))
            seen_.emplace(pid, readProcess(pid));
    }
    for (auto it = seen_.begin(); it != seen_.end();)
        it = alive.count(it->first) ? std::next(it) : seen_.erase(it);
    // Runs each call because windows come and go between calls.
    matchWindows();

    // Every process of an entry, whichever instance it belongs to; the earliest names it.
    std::map<int, std::vector<platform::ProcessId>> byEntry;
    for (const auto &[pid, process] : seen_)
        if (process.candidate && !ancestors_.count(pid))
            byEntry[process.entry].push_back({pid, process.startTime});

    std::vector<RunningApplication> apps;
    for (auto &[entry, processes] : byEntry) {
        // Earlier start first; equal start times fall back to the lower pid so the order is
        // stable.
        std::sort(processes.begin(), processes.end(), [](const platform::ProcessId &a, const platform::ProcessId &b) {
            return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
        });
        const ApplicationMatcher::Entry &e = matcher_->entry(entry);
        // After the sort the first process is the earliest, and it names the application.
        apps.push_back(
            {processes.front().pid, processes.front().startTime, e.name, e.icon, e.path, std::move(processes)});
    }
    std::sort(apps.begin(), apps.end(), [](const RunningApplication &a, const RunningApplication &b) {
        return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
    });
    return apps;
}

RunningApplications::Quit RunningApplications::forceQuit(const RunningApplication &app, int signal) const
{
    const std::vector<platform::ProcessId> processes =
        app.processes.empty() ? std::vector<platform::ProcessId>{{app.pid, app.startTime}} : app.processes;
    std::vector<Quit> results;
    for (const platform::ProcessId &process : processes)
        results.push_back(processes_.send(process, signal, roots_.self));
    // Priority is Refused, then Sent, then Reused: results {Gone, Sent} give Sent.
    for (const Quit wanted : {Quit::Refused, Quit::Sent, Quit::Reused})
        if (std::find(results.begin(), results.end(), wanted) != results.end())
            return wanted;
    // Reached only when none of the three occurred.
    return Quit::Gone;
}

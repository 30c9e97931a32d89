#include "platform/RunningApplications.h"

#include "platform/Catalog.h"
#include "platform/DesktopEntry.h"
#include "platform/ExecProgram.h"
#include "platform/Fd.h"
#include "platform/PackageDatabase.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "platform/TopWindows.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads at most `limit` bytes of a regular file (a process's own root may hold anything
// under a name we read). Files of /proc are read in one go, so a small stack buffer serves
// without filling a large one first.
std::string readFile(const std::string &path, size_t limit = 65536, int dirFd = AT_FDCWD)
{
    std::string text;
    const int fd = openRegularFile(path, LastLink::Refuse, dirFd);
    if (fd < 0)
        return text;
    char buffer[4096];
    while (text.size() < limit) {
        const size_t wanted = std::min(sizeof buffer, limit - text.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
        // A short read is the end: no second call just to hear it.
        if (size_t(got) < wanted)
            break;
    }
    ::close(fd);
    return text;
}

std::string baseName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The desktop's own processes, listed never even when an entry names them.
bool isSessionProgram(const std::string &program)
{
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
    return session.count(program) > 0;
}

bool isPid(const char *name)
{
    if (!*name)
        return false;
    for (const char *c = name; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// systemd's escapes in unit names ("\x2d" for "-") undone.
std::string unescapeUnit(const std::string &name)
{
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && std::isxdigit((unsigned char)name[i + 2])
            && std::isxdigit((unsigned char)name[i + 3])) {
            text += char(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

// The application id of a .flatpak-info: "name" of its [Application] group.
std::string flatpakName(const std::string &info)
{
    std::istringstream lines(info);
    bool inApplication = false;
    for (std::string line; std::getline(lines, line);) {
        if (startsWith(line, "["))
            inApplication = line == "[Application]";
        else if (inApplication && startsWith(line, "name="))
            return line.substr(5);
    }
    return {};
}

int64_t modificationStamp(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The device and inode of the file a path names, links followed; below `dir` when relative.
bool identify(int dir, const std::string &path, std::pair<dev_t, ino_t> &id)
{
    struct stat st {};
    if (path.empty() || ::fstatat(dir, path.c_str(), &st, 0) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// Records that `key` proves `entry`; a key that two entries have proves neither.
template <typename Key> void prove(std::map<Key, int> &index, const Key &key, int entry)
{
    const auto [at, added] = index.emplace(key, entry);
    if (!added && at->second != entry)
        at->second = -1;
}

template <typename Key> int proven(const std::map<Key, int> &index, const Key &key)
{
    const auto found = index.find(key);
    return found == index.end() ? -1 : found->second;
}

// The interpreter a script's "#!" line runs it with: the program it names, or for
// "#!/usr/bin/env NAME" the program NAME is on the PATH. Nothing for a file that is no script.
std::optional<std::pair<dev_t, ino_t>> interpreterOf(const std::string &script, const std::vector<std::string> &path)
{
    const std::string head = readFile(script, 256);
    if (!startsWith(head, "#!"))
        return std::nullopt;
    std::istringstream words(head.substr(2, head.find('\n') - 2));
    std::string interpreter, word;
    words >> interpreter;
    std::pair<dev_t, ino_t> id;
    if (baseName(interpreter) != "env")
        return identify(AT_FDCWD, interpreter, id) ? std::optional(id) : std::nullopt;
    // "env [-options] [NAME=value ...] program"
    while (words >> word && (word[0] == '-' || word.find('=') != std::string::npos))
        word.clear();
    if (word.empty() || word.find('/') != std::string::npos)
        return std::nullopt;
    for (const std::string &folder : path)
        if (startsWith(folder, "/") && ::access((folder + '/' + word).c_str(), X_OK) == 0)
            return identify(AT_FDCWD, folder + '/' + word, id) ? std::optional(id) : std::nullopt;
    return std::nullopt;
}

} // namespace

ProcStat ProcStat::parse(const std::string &text)
{
    ProcStat stat;
    // The name sits in parentheses and may hold blanks and parentheses of its own.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return stat;
    stat.comm = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Field 3 is the state, field 4 the parent, field 22 the start time.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 3)
            stat.state = field.empty() ? '?' : field[0];
        else if (index == 4)
            stat.ppid = std::atoi(field.c_str());
        else if (index == 22) {
            stat.startTime = std::strtoull(field.c_str(), nullptr, 10);
            stat.ok = true;
        }
    }
    return stat;
}

ProcStat ProcStat::read(const std::string &procRoot, int pid)
{
    return parse(readFile(procRoot + "/" + std::to_string(pid) + "/stat", 4096));
}

RunningApplications::Roots RunningApplications::defaultRoots()
{
    Roots roots;
    const StandardFolders::Roots folders = StandardFolders::forCurrentUser().roots();
    roots.applicationDirs.push_back(folders.dataHome + "/applications");
    for (const std::string &dir : folders.dataDirs)
        roots.applicationDirs.push_back(dir + "/applications");
    roots.uid = ::getuid();
    roots.self = int(::getpid());
    roots.home = folders.home;
    roots.programFolders = folders.programFolders;
    roots.packageRoot = "/";
    return roots;
}

RunningApplications::RunningApplications(Roots roots) : roots_(std::move(roots)) {}

RunningApplications::~RunningApplications() = default;

std::string RunningApplications::leafUnit(const std::string &cgroup)
{
    // The unified hierarchy ("0::/user.slice/.../app-gnome-firefox-4711.scope"), else the
    // systemd one of the legacy hierarchies.
    std::string path;
    std::istringstream lines(cgroup);
    for (std::string line; std::getline(lines, line);) {
        if (startsWith(line, "0::"))
            path = line.substr(3);
        else if (path.empty() && line.find(":name=systemd:") != std::string::npos)
            path = line.substr(line.find(":name=systemd:") + 14);
    }
    return path.substr(path.rfind('/') + 1);
}

std::vector<std::string> RunningApplications::unitApplicationIds(const std::string &unit)
{
    // app[-<launcher>]-<id>-<random>.scope and app[-<launcher>]-<id>[@<random>].service
    std::string middle;
    if (startsWith(unit, "app-") && unit.ends_with(".scope")) {
        middle = unit.substr(4, unit.size() - 4 - 6);
        const size_t dash = middle.rfind('-');
        if (dash == std::string::npos)
            return {};
        middle.resize(dash);
    } else if (startsWith(unit, "app-") && unit.ends_with(".service")) {
        middle = unit.substr(4, unit.size() - 4 - 8);
        middle = middle.substr(0, middle.find('@'));
    } else {
        return {};
    }
    // Launchers that escape the id leave "-" only after the launcher; others do not escape,
    // so every tail is a candidate, the longest first.
    middle = unescapeUnit(middle);
    std::vector<std::string> ids;
    for (size_t start = 0; start < middle.size();) {
        ids.push_back(middle.substr(start));
        const size_t dash = middle.find('-', start);
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    return ids;
}

int RunningApplications::entryOfId(const std::string &id) const
{
    return proven(entryById_, id);
}

int RunningApplications::entryOfUnit(const std::string &unit) const
{
    for (const std::string &id : unitApplicationIds(unit))
        if (const int entry = entryOfId(id); entry >= 0)
            return entry;
    return -1;
}

int RunningApplications::entryOfFlatpak(const std::string &info) const
{
    const std::string name = flatpakName(info);
    if (name.empty())
        return -1;
    const int entry = proven(entryByFlatpak_, name);
    return entry >= 0 ? entry : entryOfId(name);
}

int RunningApplications::entryOfSnap(const std::string &unit) const
{
    // snap.<snap>.<app>-<uuid>.scope or snap.<snap>.<app>.service; the snap's entries are
    // <snap>_<app>.desktop.
    if (!startsWith(unit, "snap."))
        return -1;
    const size_t dot = unit.find('.', 5);
    if (dot == std::string::npos)
        return -1;
    const std::string snap = unit.substr(5, dot - 5);
    std::string app = unit.substr(dot + 1);
    app = app.substr(0, app.rfind('.'));
    for (size_t dash = app.size(); dash != std::string::npos && dash > 0; dash = app.rfind('-', dash - 1))
        if (const int entry = entryOfId(snap + '_' + app.substr(0, dash)); entry >= 0)
            return entry;
    const auto first = entryById_.lower_bound(snap + '_');
    return first != entryById_.end() && startsWith(first->first, snap + '_') ? first->second : -1;
}

int RunningApplications::entryOfWindowClass(const std::string &instance, const std::string &className) const
{
    // StartupWMClass names the class or the instance; without one, the freedesktop rules let
    // either equal the desktop-file id.
    for (const std::string &name : {className, instance})
        if (const int entry = name.empty() ? -1 : proven(entryByWindowClass_, name); entry >= 0)
            return entry;
    for (const std::string &name : {className, instance})
        if (const int entry = name.empty() ? -1 : entryOfId(name); entry >= 0)
            return entry;
    return -1;
}

void RunningApplications::matchWindows()
{
    std::map<int, int> entryOfPid;
    if (const auto windows = services().windows)
        for (const TopWindow &window : windows->list())
            if (const int entry = entryOfWindowClass(window.instance, window.className); entry >= 0)
                entryOfPid.emplace(window.pid, entry);
    for (auto &[pid, process] : processes_) {
        if (!process.byWindow)
            continue;
        const auto found = entryOfPid.find(pid);
        process.entry = found != entryOfPid.end() ? found->second : process.programEntry;
        process.candidate = process.entry >= 0;
    }
}

void RunningApplications::loadEntriesIfChanged()
{
    std::vector<int64_t> stamps;
    for (const std::string &dir : roots_.applicationDirs)
        stamps.push_back(modificationStamp(dir));
    // An installed or removed package changes which files prove its entries.
    if (!roots_.packageRoot.empty())
        stamps.push_back(modificationStamp(roots_.packageRoot + "/var/lib/dpkg/status"));
    if (stamps == stamps_ && !entries_.empty())
        return;
    stamps_ = std::move(stamps);
    loadEntries();
    // Matches made against the old entries no longer hold.
    processes_.clear();
}

void RunningApplications::loadEntries()
{
    entries_.clear();
    entryById_.clear();
    entryByFlatpak_.clear();
    entryByWindowClass_.clear();
    entryByProgram_.clear();
    entryByScript_.clear();
    runners_.clear();
    entryByPackage_.clear();
    packages_.reset();
    if (!roots_.packageRoot.empty()) {
        LinuxCatalog catalog;
        packages_ = PackageDatabase::shared(roots_.packageRoot, catalog);
    }
    std::set<std::string> seenIds;
    for (const std::string &dir : roots_.applicationDirs) {
        DIR *listing = ::opendir(dir.c_str());
        if (!listing)
            continue;
        std::vector<std::string> names;
        while (dirent *item = ::readdir(listing)) {
            const std::string name = item->d_name;
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
                names.push_back(name);
        }
        ::closedir(listing);
        std::sort(names.begin(), names.end());
        for (const std::string &id : names) {
            if (!seenIds.insert(id).second)
                continue;
            const std::string path = dir + "/" + id;
            const auto entry = DesktopEntry::read(path);
            if (!entry || entry->value("Type") != QLatin1String("Application") || entry->boolean("Hidden")
                || entry->boolean("NoDisplay"))
                continue;
            const int index = int(entries_.size());
            entries_.push_back({entry->value("Name"), entry->value("Icon"), path, id.substr(0, id.size() - 8), {}});
            prove(entryById_, entries_.back().id, index);
            if (const std::string wmClass = entry->value("StartupWMClass").toStdString(); !wmClass.empty())
                prove(entryByWindowClass_, wmClass, index);
            indexProgram(index, entry->value("Exec").toStdString());
        }
    }
}

// What proves that a process runs the entry's program: the program file itself, the script
// and the interpreters that run it, the package that owns the entry.
void RunningApplications::indexProgram(int index, const std::string &exec)
{
    const ExecProgram program = ExecProgram::resolve(exec, roots_.home, roots_.programFolders);
    if (program.kind == ExecProgram::Kind::Flatpak) {
        prove(entryByFlatpak_, program.flatpakId, index);
        return;
    }
    std::pair<dev_t, ino_t> file;
    if (program.kind == ExecProgram::Kind::Undecided || !identify(AT_FDCWD, program.program, file))
        return; // no program, or one that is missing: nothing runs it
    Entry &entry = entries_[size_t(index)];
    if (program.kind == ExecProgram::Kind::Program) {
        prove(entryByProgram_, file, index);
        if (const auto interpreter = interpreterOf(program.program, roots_.programFolders))
            entry.runners.insert(*interpreter);
    } else if (std::pair<dev_t, ino_t> launcher; identify(AT_FDCWD, program.launcher, launcher)) {
        entry.runners.insert(launcher);
    }
    if (!entry.runners.empty()) {
        prove(entryByScript_, file, index);
        runners_.insert(entry.runners.begin(), entry.runners.end());
    }
    if (packages_)
        if (const std::string package = packages_->ownerOf(canonicalPath(entry.path)); !package.empty())
            prove(entryByPackage_, package, index);
}

RunningApplications::Process RunningApplications::readProcess(int procFd, const char *pid) const
{
    Process process;
    // The pid's folder, opened once: its files then all describe one process, and each is
    // found without walking the whole path again.
    const Fd dir(::openat(procFd, pid, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!dir.ok() || ::fstat(dir.get(), &st) != 0 || st.st_uid != roots_.uid)
        return process;
    const int dirFd = dir.get();
    const ProcStat stat = ProcStat::parse(readFile("stat", 4096, dirFd));
    const std::string cmdline = stat.ok ? readFile("cmdline", 4096, dirFd) : std::string();
    const std::string unit = stat.ok ? leafUnit(readFile("cgroup", 4096, dirFd)) : std::string();
    process.startTime = stat.startTime;
    if (!stat.ok || stat.state == 'Z' || stat.state == 'X')
        return process;
    // argv[0] names the program; the short name in stat is the kernel's, cut to 15 bytes.
    const std::string program = baseName(cmdline.substr(0, cmdline.find('\0')));
    if (isSessionProgram(program) || isSessionProgram(stat.comm))
        return process;
    // What the desktop recorded at the launch first: a wrapper script, a browser's helpers,
    // a Flatpak's sandbox all run programs no entry names.
    int entry = entryOfUnit(unit);
    if (entry < 0)
        entry = entryOfFlatpak(readFile("root/.flatpak-info", 16384, dirFd));
    if (entry < 0)
        entry = entryOfSnap(unit);
    if (entry < 0) {
        process.byWindow = true;
        process.programEntry = entry = entryOfExecutable(dirFd, cmdline);
    }
    process.candidate = entry >= 0;
    process.entry = entry;
    return process;
}

int RunningApplications::entryOfExecutable(int procDir, const std::string &cmdline) const
{
    std::pair<dev_t, ino_t> executable;
    if (!identify(procDir, "exe", executable))
        return -1;
    if (const int entry = proven(entryByProgram_, executable); entry >= 0)
        return entry;
    if (runners_.count(executable))
        if (const int entry = entryOfScript(procDir, cmdline, executable); entry >= 0)
            return entry;
    if (const int entry = entryOfPackage(procDir, executable); entry >= 0)
        return entry;
    return entryOfAppImage(procDir);
}

// An interpreter runs the script its command line names first after the interpreter's own
// options, as the kernel and the launchers put it ("/bin/sh /opt/game/run.sh", "python3 -u
// tool.py"); the name is taken in the process's own root and working folder.
int RunningApplications::entryOfScript(int procDir, const std::string &cmdline, const FileId &runner) const
{
    for (size_t end = cmdline.find('\0'); end != std::string::npos && end + 1 < cmdline.size();) {
        const size_t start = end + 1;
        end = cmdline.find('\0', start);
        const std::string word = cmdline.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (startsWith(word, "-"))
            continue;
        FileId script;
        if (!identify(procDir, (startsWith(word, "/") ? "root" : "cwd/") + word, script))
            return -1;
        const int entry = proven(entryByScript_, script);
        return entry >= 0 && entries_[size_t(entry)].runners.count(runner) ? entry : -1;
    }
    return -1;
}

// A program of the package that owns the entry: a wrapper script's real binary, or a helper.
int RunningApplications::entryOfPackage(int procDir, const FileId &executable) const
{
    if (!packages_ || entryByPackage_.empty())
        return -1;
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(procDir, "exe", target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target)
        return -1;
    // The name must still lead to that very file: not a deleted one, nor another root's.
    const std::string path = canonicalPath(std::string(target, size_t(length)));
    FileId file;
    if (!identify(AT_FDCWD, path, file) || file != executable)
        return -1;
    return proven(entryByPackage_, packages_->ownerOf(path));
}

// An AppImage's runtime tells every process it starts which image it came from.
int RunningApplications::entryOfAppImage(int procDir) const
{
    if (entryByProgram_.empty())
        return -1;
    const std::string environment = readFile("environ", 1 << 17, procDir);
    for (size_t start = 0; start < environment.size();) {
        size_t end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(start, 9, "APPIMAGE=") == 0) {
            const std::string image = environment.substr(start + 9, end - start - 9);
            FileId file;
            return startsWith(image, "/") && identify(procDir, "root" + image, file) ? proven(entryByProgram_, file)
                                                                                     : -1;
        }
        start = end + 1;
    }
    return -1;
}

std::set<int> RunningApplications::ancestorsOfSelf() const
{
    std::set<int> chain;
    for (int pid = roots_.self; pid > 1 && chain.insert(pid).second;)
        pid = ProcStat::read(roots_.proc, pid).ppid;
    return chain;
}

std::vector<RunningApplication> RunningApplications::list()
{
    loadEntriesIfChanged();
    if (!ancestorsKnown_) {
        ancestors_ = ancestorsOfSelf();
        ancestorsKnown_ = true;
    }

    const int procFd = ::open(roots_.proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return {};
    std::set<int> alive;
    const int listFd = ::dup(procFd);
    DIR *listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (listing) {
        while (dirent *item = ::readdir(listing)) {
            if (!isPid(item->d_name))
                continue;
            const int pid = std::atoi(item->d_name);
            alive.insert(pid);
            if (!processes_.count(pid))
                processes_.emplace(pid, readProcess(procFd, item->d_name));
        }
        ::closedir(listing);
    } else if (listFd >= 0) {
        ::close(listFd);
    }
    ::close(procFd);
    for (auto it = processes_.begin(); it != processes_.end();)
        it = alive.count(it->first) ? std::next(it) : processes_.erase(it);
    matchWindows();

    // Every process of an entry, whichever instance it belongs to; the earliest names it.
    std::map<int, std::vector<ProcessId>> byEntry;
    for (const auto &[pid, process] : processes_)
        if (process.candidate && !ancestors_.count(pid))
            byEntry[process.entry].push_back({pid, process.startTime});

    std::vector<RunningApplication> apps;
    for (auto &[entry, processes] : byEntry) {
        std::sort(processes.begin(), processes.end(), [](const ProcessId &a, const ProcessId &b) {
            return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
        });
        const Entry &e = entries_[size_t(entry)];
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
    const std::vector<ProcessId> processes =
        app.processes.empty() ? std::vector<ProcessId>{{app.pid, app.startTime}} : app.processes;
    std::vector<Quit> results;
    for (const ProcessId &process : processes)
        results.push_back(forceQuit(process, signal));
    for (const Quit wanted : {Quit::Refused, Quit::Sent, Quit::Reused})
        if (std::find(results.begin(), results.end(), wanted) != results.end())
            return wanted;
    return Quit::Gone;
}

RunningApplications::Quit RunningApplications::forceQuit(const ProcessId &app, int signal) const
{
    if (app.pid <= 1 || app.pid == roots_.self)
        return Quit::Refused;
    // A pidfd taken before the check keeps naming the process that was checked, so the pid
    // cannot be handed to another process between the check and the signal.
    const int pidfd = int(::syscall(SYS_pidfd_open, app.pid, 0));
    if (pidfd < 0 && errno == ESRCH)
        return Quit::Gone;
    const ProcStat now = ProcStat::read(roots_.proc, app.pid);
    Quit result;
    if (!now.ok)
        result = Quit::Gone;
    else if (now.startTime != app.startTime)
        result = Quit::Reused;
    else {
        const long sent =
            pidfd >= 0 ? ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) : long(::kill(app.pid, signal));
        result = sent == 0 ? Quit::Sent : (errno == ESRCH ? Quit::Gone : Quit::Refused);
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return result;
}

uint64_t RunningApplications::residentBytes(int pid) const
{
    std::istringstream fields(readFile(roots_.proc + "/" + std::to_string(pid) + "/statm", 256));
    uint64_t size = 0, resident = 0;
    if (!(fields >> size >> resident))
        return 0;
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

} // namespace platform

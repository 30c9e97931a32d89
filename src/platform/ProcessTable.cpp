#include "platform/ProcessTable.h"

#include "platform/PackageDatabase.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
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

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool isPid(const std::string &name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The device and inode of the file a path names, links followed; below `dir` when relative.
std::optional<Identity> identify(int dir, const std::string &path)
{
    struct stat st {};
    if (path.empty() || ::fstatat(dir, path.c_str(), &st, 0) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// The NUL-separated words of a /proc text (cmdline, environ); a last word may lack its NUL.
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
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

std::optional<uid_t> ProcessFacts::owner() const
{
    struct stat st {};
    if (!ok() || ::fstat(folder_.get(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

ProcStat ProcessFacts::stat() const
{
    return ProcStat::parse(readFile("stat", 4096, folder_.get()));
}

std::vector<std::string> ProcessFacts::arguments() const
{
    return words(readFile("cmdline", 4096, folder_.get()));
}

std::string ProcessFacts::systemdUnit() const
{
    return leafUnit(readFile("cgroup", 4096, folder_.get()));
}

std::string ProcessFacts::flatpakApplication() const
{
    // "name" of the [Application] group.
    std::istringstream lines(readFile("root/.flatpak-info", 16384, folder_.get()));
    bool inApplication = false;
    for (std::string line; std::getline(lines, line);) {
        if (startsWith(line, "["))
            inApplication = line == "[Application]";
        else if (inApplication && startsWith(line, "name="))
            return line.substr(5);
    }
    return {};
}

std::optional<Identity> ProcessFacts::executable() const
{
    return identify(folder_.get(), "exe");
}

std::string ProcessFacts::executablePath() const
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder_.get(), "exe", target, sizeof target);
    if (length <= 0 || size_t(length) == sizeof target)
        return {};
    const std::string path = canonicalPath(std::string(target, size_t(length)));
    const auto file = identify(AT_FDCWD, path);
    return file && file == executable() ? path : std::string();
}

std::optional<Identity> ProcessFacts::fileNamed(const std::string &path) const
{
    return identify(folder_.get(), (startsWith(path, "/") ? "root" : "cwd/") + path);
}

std::optional<std::string> ProcessFacts::environment(const std::string &name) const
{
    const std::string prefix = name + '=';
    for (std::string &variable : words(readFile("environ", 1 << 17, folder_.get())))
        if (startsWith(variable, prefix))
            return variable.substr(prefix.size());
    return std::nullopt;
}

std::string ProcessFacts::leafUnit(const std::string &cgroup)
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

std::vector<int> ProcessTable::pids() const
{
    std::vector<int> pids;
    std::vector<std::string> names;
    if (const auto folder = LinuxCatalog().open(root_, true))
        folder->readNames(names);
    for (const std::string &name : names)
        if (isPid(name))
            pids.push_back(std::atoi(name.c_str()));
    return pids;
}

ProcessFacts ProcessTable::facts(int pid) const
{
    return ProcessFacts(Fd(::open((root_ + '/' + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

uint64_t ProcessTable::residentBytes(int pid) const
{
    std::istringstream fields(readFile(root_ + "/" + std::to_string(pid) + "/statm", 256));
    uint64_t size = 0, resident = 0;
    if (!(fields >> size >> resident))
        return 0;
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

ProcessTable::Quit ProcessTable::send(const ProcessId &process, int signal, int self) const
{
    if (process.pid <= 1 || process.pid == self)
        return Quit::Refused;
    // A pidfd taken before the check keeps naming the process that was checked, so the pid
    // cannot be handed to another process between the check and the signal.
    const int pidfd = int(::syscall(SYS_pidfd_open, process.pid, 0));
    if (pidfd < 0 && errno == ESRCH)
        return Quit::Gone;
    const ProcStat now = stat(process.pid);
    Quit result;
    if (!now.ok)
        result = Quit::Gone;
    else if (now.startTime != process.startTime)
        result = Quit::Reused;
    else {
        const long sent = pidfd >= 0 ? ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0)
                                     : long(::kill(process.pid, signal));
        result = sent == 0 ? Quit::Sent : (errno == ESRCH ? Quit::Gone : Quit::Refused);
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return result;
}

} // namespace platform

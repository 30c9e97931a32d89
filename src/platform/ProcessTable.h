#pragma once

#include "platform/Catalog.h"
#include "platform/Fd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// A process named so that a reused pid is never taken for it.
struct ProcessId {
    int pid = 0;
    // Clock ticks after boot (field 22 of /proc/<pid>/stat).
    uint64_t startTime = 0;
};

// The fields of /proc/<pid>/stat that name and place a process.
struct ProcStat {
    bool ok = false;
    char state = '?';
    int ppid = 0;
    uint64_t startTime = 0;
    std::string comm;

    static ProcStat read(const std::string &procRoot, int pid);
    static ProcStat parse(const std::string &text);
};

// What /proc says of one process, read from its folder held open: every fact is then of the
// one process, and each file is found without walking the whole path again. Each is read
// when asked, so a caller that decides early reads little.
class ProcessFacts {
public:
    explicit ProcessFacts(Fd folder) : folder_(std::move(folder)) {}

    bool ok() const { return folder_.ok(); }
    // The owner of its folder, which is the process's user; nothing when it is gone.
    std::optional<uid_t> owner() const;
    ProcStat stat() const;
    // Its arguments, argv[0] first.
    std::vector<std::string> arguments() const;
    // The last unit of its systemd cgroup ("app-gnome-firefox-4711.scope"); empty outside one.
    std::string systemdUnit() const;
    // The application id its sandbox's /.flatpak-info names; empty outside a Flatpak.
    std::string flatpakApplication() const;
    // The file it runs (its exe link), by device and inode.
    std::optional<Identity> executable() const;
    // The path of the file it runs, canonical, while that path still leads to that very file
    // (not a deleted one, nor one of another root); empty otherwise.
    std::string executablePath() const;
    // The file a path names as the process sees it: an absolute one in its own root, a
    // relative one in its working folder; links followed.
    std::optional<Identity> fileNamed(const std::string &path) const;
    // The value of a variable of its environment; nothing when it has none.
    std::optional<std::string> environment(const std::string &name) const;

    // The last unit of the systemd cgroup of the text of /proc/<pid>/cgroup.
    static std::string leafUnit(const std::string &cgroup);

private:
    Fd folder_;
};

// The processes of a /proc: which there are, what each is, and ending one.
class ProcessTable {
public:
    explicit ProcessTable(std::string root = "/proc") : root_(std::move(root)) {}

    const std::string &root() const { return root_; }
    // The pids of the processes there now.
    std::vector<int> pids() const;
    ProcessFacts facts(int pid) const;
    ProcStat stat(int pid) const { return ProcStat::read(root_, pid); }
    // Resident memory of the process in bytes; 0 when it cannot be read.
    uint64_t residentBytes(int pid) const;

    enum class Quit { Sent, Gone, Reused, Refused };
    // Sends the signal while the pid still names the process that was seen; pid 1 and the
    // process `self` are refused.
    Quit send(const ProcessId &process, int signal, int self) const;

private:
    std::string root_;
};

} // namespace platform

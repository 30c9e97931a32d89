#pragma once

#include <QString>

#include <csignal>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// One application the user runs: the main process of a desktop entry.
struct RunningApplication {
    int pid = 0;
    // Clock ticks after boot (field 22 of /proc/<pid>/stat): with the pid, names the process.
    uint64_t startTime = 0;
    QString name;            // the entry's untranslated Name
    QString icon;            // its Icon: a theme name or an absolute path
    std::string desktopFile; // where the entry lies
};

// The running applications of the user: processes of the user's, matched to desktop entries
// by their program, one main process per entry, leaving out the session's own processes and
// this program with its ancestors (the terminal and shell it runs in). Widget-free; use it
// from one thread at a time.
class RunningApplications {
public:
    struct Roots {
        std::string proc = "/proc";
        std::vector<std::string> applicationDirs; // earlier folders win for one entry name
        uid_t uid = 0;
        int self = 0;
    };
    // The real /proc, the XDG application folders, this user and this process.
    static Roots defaultRoots();

    explicit RunningApplications(Roots roots);

    // In the order they started. Only processes new since the last call are read in full.
    std::vector<RunningApplication> list();

    enum class Quit { Sent, Gone, Reused, Refused };
    // Sends the signal only while the pid still names the process that was listed.
    Quit forceQuit(const RunningApplication &app, int signal = SIGKILL) const;

    // Resident memory of the process in bytes; 0 when it cannot be read.
    uint64_t residentBytes(int pid) const;

    // The program named by an Exec line: its first word, past "env" and its assignments.
    static std::string execProgram(const std::string &exec);

private:
    struct Entry {
        QString name;
        QString icon;
        std::string path;
    };
    struct Process {
        bool candidate = false; // the user's, alive, and matched to an entry
        int ppid = 0;
        uint64_t startTime = 0;
        int entry = -1;
    };

    void loadEntriesIfChanged();
    void loadEntries();
    Process readProcess(int procFd, const char *pid) const;
    std::set<int> ancestorsOfSelf() const;

    Roots roots_;
    std::vector<Entry> entries_;
    std::map<std::string, int> entryByProgram_;
    std::vector<int64_t> dirStamps_;
    std::map<int, Process> processes_;
    std::set<int> ancestors_;
    bool ancestorsKnown_ = false;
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

} // namespace platform

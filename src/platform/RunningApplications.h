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

// A process named so that a reused pid is never taken for it.
struct ProcessId {
    int pid = 0;
    // Clock ticks after boot (field 22 of /proc/<pid>/stat).
    uint64_t startTime = 0;
};

// One application the user runs: every process of a desktop entry, whatever the number of
// its instances.
struct RunningApplication {
    // The earliest of its processes.
    int pid = 0;
    uint64_t startTime = 0;
    QString name;            // the entry's untranslated Name
    QString icon;            // its Icon: a theme name or an absolute path
    std::string desktopFile; // where the entry lies
    // All its processes, in start order; empty means the one above.
    std::vector<ProcessId> processes;
};

// The running applications of the user: processes of the user's, matched to desktop entries
// by what the desktop recorded when it started them, in this order: the systemd unit or scope
// of the launch ("app-gnome-firefox-4711.scope", "app-org.kde.konsole@12ab.service",
// "app-flatpak-org.gimp.GIMP-99.scope"), the Flatpak instance (/.flatpak-info in the
// process's root), the Snap ("snap.firefox.firefox-<uuid>.scope"), an X11 window of the
// process whose WM_CLASS is the entry's StartupWMClass or its desktop-file id, and last the
// program the entry runs. One application per entry; the session's own processes and this program with
// its ancestors (the terminal and shell it runs in) are left out. Widget-free; use it from
// one thread at a time.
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
    // Sends the signal to each process of the application, each only while its pid still
    // names the process that was listed. Refused when one refused; else Sent when one was
    // sent; else why none was.
    Quit forceQuit(const RunningApplication &app, int signal = SIGKILL) const;
    Quit forceQuit(const ProcessId &process, int signal) const;

    // Resident memory of the process in bytes; 0 when it cannot be read.
    uint64_t residentBytes(int pid) const;

    // The program named by an Exec line: its first word, past "env" and its assignments.
    static std::string execProgram(const std::string &exec);
    // The desktop-file ids a systemd unit of a desktop launch may name, likeliest first:
    // "app-gnome-google\x2dchrome-4711.scope" gives "gnome-google-chrome", "google-chrome",
    // "chrome". Nothing for another unit.
    static std::vector<std::string> unitApplicationIds(const std::string &unit);
    // The last unit of the process's systemd cgroup, from the text of /proc/<pid>/cgroup.
    static std::string leafUnit(const std::string &cgroup);

private:
    struct Entry {
        QString name;
        QString icon;
        std::string path;
        std::string id; // its desktop-file id, without ".desktop"
    };
    struct Process {
        bool candidate = false; // the user's, alive, and matched to an entry
        uint64_t startTime = 0;
        int entry = -1;
        // Not matched by what the desktop recorded: a window, which may come and go, decides
        // before the program does.
        bool byWindow = false;
        int programEntry = -1;
    };

    void loadEntriesIfChanged();
    void loadEntries();
    Process readProcess(int procFd, const char *pid) const;
    int entryOfUnit(const std::string &unit) const;
    int entryOfFlatpak(const std::string &info) const;
    int entryOfSnap(const std::string &unit) const;
    int entryOfId(const std::string &id) const;
    int entryOfWindowClass(const std::string &instance, const std::string &className) const;
    void matchWindows();
    std::set<int> ancestorsOfSelf() const;

    Roots roots_;
    std::vector<Entry> entries_;
    std::map<std::string, int> entryByProgram_;
    std::map<std::string, int> entryById_;
    std::map<std::string, int> entryByWindowClass_; // StartupWMClass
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

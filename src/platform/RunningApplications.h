#pragma once

#include <QString>

#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class PackageDatabase;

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

// The running applications of the user: processes of the user's, each matched to a desktop
// entry only by proof of identity, in this order: the systemd unit or scope the desktop
// started it in ("app-gnome-firefox-4711.scope", "app-org.kde.konsole@12ab.service",
// "app-flatpak-org.gimp.GIMP-99.scope"), its Flatpak instance (/.flatpak-info in the
// process's root), its Snap ("snap.firefox.firefox-<uuid>.scope"), an X11 window of the
// process (_NET_WM_PID) whose WM_CLASS is the entry's StartupWMClass or its desktop-file id,
// and last the executable: /proc/<pid>/exe the same file (device and inode) as the program
// the entry's Exec line runs; for a script, the script named on the command line of the
// interpreter it is run by; a file of the package that owns the entry (dpkg); or an
// AppImage's runtime naming the entry's file in APPIMAGE. A name alone never counts, and an
// entry whose program is missing, or is a program several entries share, has no executable
// to prove anything with. One application per entry; the session's own processes and this
// program with its ancestors (the terminal and shell it runs in) are left out. Widget-free;
// use it from one thread at a time.
class RunningApplications {
public:
    struct Roots {
        std::string proc = "/proc";
        std::vector<std::string> applicationDirs; // earlier folders win for one entry name
        uid_t uid = 0;
        int self = 0;
        std::string home;                        // what "~/" in an Exec line stands for
        std::vector<std::string> programFolders; // $PATH
        std::string packageRoot;                 // where the dpkg database lies; empty for none
    };
    // The real /proc, the XDG application folders, this user and this process, $PATH and /.
    static Roots defaultRoots();

    explicit RunningApplications(Roots roots);
    ~RunningApplications();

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

    // The desktop-file ids a systemd unit of a desktop launch may name, likeliest first:
    // "app-gnome-google\x2dchrome-4711.scope" gives "gnome-google-chrome", "google-chrome",
    // "chrome". Nothing for another unit.
    static std::vector<std::string> unitApplicationIds(const std::string &unit);
    // The last unit of the process's systemd cgroup, from the text of /proc/<pid>/cgroup.
    static std::string leafUnit(const std::string &cgroup);

private:
    // A file by device and inode.
    using FileId = std::pair<dev_t, ino_t>;
    // An index from a proof to the entry it proves; -1 when several entries have the same
    // proof, which therefore names none of them.
    template <typename Key> using Index = std::map<Key, int>;

    struct Entry {
        QString name;
        QString icon;
        std::string path;
        std::string id; // its desktop-file id, without ".desktop"
        // The interpreters that run its script; empty when its program is not a script.
        std::set<FileId> runners;
    };
    struct Process {
        bool candidate = false; // the user's, alive, and matched to an entry
        uint64_t startTime = 0;
        int entry = -1;
        // Not matched by what the desktop recorded: a window, which may come and go, decides
        // before the executable does.
        bool byWindow = false;
        int programEntry = -1;
    };

    void loadEntriesIfChanged();
    void loadEntries();
    void indexProgram(int entry, const std::string &exec);
    Process readProcess(int procFd, const char *pid) const;
    int entryOfUnit(const std::string &unit) const;
    int entryOfFlatpak(const std::string &info) const;
    int entryOfSnap(const std::string &unit) const;
    int entryOfId(const std::string &id) const;
    int entryOfWindowClass(const std::string &instance, const std::string &className) const;
    int entryOfExecutable(int procDir, const std::string &cmdline) const;
    int entryOfScript(int procDir, const std::string &cmdline, const FileId &runner) const;
    int entryOfPackage(int procDir, const FileId &executable) const;
    int entryOfAppImage(int procDir) const;
    void matchWindows();
    std::set<int> ancestorsOfSelf() const;

    Roots roots_;
    std::vector<Entry> entries_;
    Index<std::string> entryById_;
    Index<std::string> entryByFlatpak_;
    Index<std::string> entryByWindowClass_; // StartupWMClass
    Index<FileId> entryByProgram_;
    Index<FileId> entryByScript_;
    std::set<FileId> runners_; // of every script
    Index<std::string> entryByPackage_;
    std::shared_ptr<const PackageDatabase> packages_;
    std::vector<int64_t> stamps_;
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

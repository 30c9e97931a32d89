#pragma once

#include "platform/ProcessTable.h"

#include <QString>

#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

class ApplicationMatcher;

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
    std::vector<platform::ProcessId> processes;
};

// The running applications of the user: processes of the user's, each matched to a desktop
// entry by ApplicationMatcher. One application per entry; the session's own processes and this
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

    using Quit = platform::ProcessTable::Quit;
    // Sends the signal to each process of the application, each only while its pid still
    // names the process that was listed. Refused when one refused; else Sent when one was
    // sent; else why none was.
    Quit forceQuit(const RunningApplication &app, int signal = SIGKILL) const;

    // Resident memory of the process in bytes; 0 when it cannot be read.
    uint64_t residentBytes(int pid) const { return processes_.residentBytes(pid); }

private:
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
    Process readProcess(int pid) const;
    void matchWindows();
    std::set<int> ancestorsOfSelf() const;

    Roots roots_;
    platform::ProcessTable processes_;
    std::unique_ptr<const ApplicationMatcher> matcher_;
    std::vector<int64_t> stamps_;
    std::map<int, Process> seen_;
    std::set<int> ancestors_;
    bool ancestorsKnown_ = false;
};

#pragma once

#include "shared/RunningApplications.h"
#include "support/TempTree.h"

#include <cstdint>
#include <string>
#include <vector>

// A /proc of made-up processes and a folder of desktop entries, for the running-applications
// lister and its page.
class FakeProc {
public:
    FakeProc();

    std::string procRoot() const { return tree.path("proc"); }
    std::string applicationsDir() const { return tree.path("applications"); }

    // Writes /proc/<pid>/{stat,cmdline,statm}; `argv` separated by NUL bytes as the kernel does.
    void process(int pid, int ppid, const std::string &comm, const std::vector<std::string> &argv, uint64_t startTime,
                 char state = 'S', uint64_t residentPages = 100);
    void remove(int pid);
    // Writes applications/<id>.desktop.
    void entry(const std::string &id, const std::string &name, const std::string &exec,
               const std::string &extraLines = {});
    // An executable file of the tree (bin/<name> for a bare name, on the lister's PATH).
    std::string program(const std::string &relative, const std::string &content = "\x7f"
                                                                                  "ELF");
    // The process runs `executable` (its exe link) in `cwd`, with this machine's / as its root.
    void runs(int pid, const std::string &executable, const std::string &cwd = "/");
    // The process's environment, NUL-separated as the kernel keeps it.
    void environment(int pid, const std::vector<std::string> &variables);
    // The lister's roots over this tree: its /proc, its applications folder, bin/ as $PATH,
    // home/ as the home, no package database.
    RunningApplications::Roots roots(uid_t uid, int self) const;

    TempTree tree;
};

#pragma once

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

    TempTree tree;
};

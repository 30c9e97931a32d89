/*
 * Builds a fake /proc and applications folder inside a TempTree, one file at a time, in the form
 * the running-applications lister reads. process() writes a pid's stat, cmdline and statm; runs()
 * and environment() add its links and environ; remove() drops the whole pid folder; roots() points
 * the lister at this tree.
 */
#include "support/FakeProc.h"

#include <filesystem>
#include <sys/stat.h>

FakeProc::FakeProc()
{
    tree.folder("proc");
    tree.folder("applications");
}

void FakeProc::process(int pid, int ppid, const std::string &comm, const std::vector<std::string> &argv,
                       uint64_t startTime, char state, uint64_t residentPages)
{
    const std::string dir = "proc/" + std::to_string(pid) + "/";
    // Fields 3 to 22: state, ppid, then 17 fields that do not matter here, then the start time.
    std::string stat = std::to_string(pid) + " (" + comm + ") " + state + ' ' + std::to_string(ppid);
    for (int field = 5; field <= 21; ++field)
        stat += " 0";
    // Field 22, the start time, is followed by three more fields, and comm sits in parentheses as
    // the kernel writes it. For pid 7, ppid 1 and comm "a" this gives "7 (a) S 1 0 … 0 <start>
    // 12345 67 0".
    stat += ' ' + std::to_string(startTime) + " 12345 67 0\n";
    tree.file(dir + "stat", stat);
    std::string cmdline;
    for (const std::string &arg : argv)
        cmdline += arg + '\0';
    tree.file(dir + "cmdline", cmdline);
    // residentPages fills the second field, the resident set in pages.
    tree.file(dir + "statm", "5000 " + std::to_string(residentPages) + " 50 1 0 100 0\n");
}

void FakeProc::remove(int pid)
{
    std::filesystem::remove_all(tree.path("proc/" + std::to_string(pid)));
}

void FakeProc::entry(const std::string &id, const std::string &name, const std::string &exec,
                     const std::string &extraLines)
{
    tree.file("applications/" + id + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Übersetzt\nExec=" + exec + "\nIcon=" + id
                  + "\n" + extraLines + "[Desktop Action New]\nName=New Window\nExec=other\n");
}

std::string FakeProc::program(const std::string &relative, const std::string &content)
{
    // A bare "foo" becomes bin/foo, while "opt/foo" stays as given.
    const std::string path = tree.file(relative.find('/') == std::string::npos ? "bin/" + relative : relative, content);
    ::chmod(path.c_str(), 0755);
    return path;
}

void FakeProc::runs(int pid, const std::string &executable, const std::string &cwd)
{
    const std::string dir = "proc/" + std::to_string(pid) + "/";
    tree.link(dir + "exe", executable);
    tree.link(dir + "root", "/");
    tree.link(dir + "cwd", cwd);
}

void FakeProc::environment(int pid, const std::vector<std::string> &variables)
{
    std::string text;
    for (const std::string &variable : variables)
        text += variable + '\0';
    tree.file("proc/" + std::to_string(pid) + "/environ", text);
}

RunningApplications::Roots FakeProc::roots(uid_t uid, int self) const
{
    return {procRoot(), {applicationsDir()}, uid, self, tree.path("home"), {tree.path("bin")}, {}};
}

// Building the Quit APPs list from a fixture /proc of 1,000 processes and 300 desktop
// entries: the first listing reads every process, a later tick only the new ones.
//   bench/run QuitAppsList [processes]
#include "BenchSupport.h"

#include "shared/RunningApplications.h"

#include <ctime>
#include <fstream>

namespace {

void write(const std::string &path, const std::string &text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Fields 3 to 22 of /proc/<pid>/stat: state, parent, seventeen zeros, start time.
void process(const std::string &proc, int pid, int ppid, const std::string &program, uint64_t start)
{
    const std::string dir = proc + "/" + std::to_string(pid);
    write(dir + "/stat", std::to_string(pid) + " (" + program.substr(0, 15) + ") S " + std::to_string(ppid)
                             + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " + std::to_string(start) + " 1000 20\n");
    write(dir + "/cmdline", "/usr/bin/" + program + std::string(1, '\0') + "--flag" + std::string(1, '\0'));
}

// Processor time of this process, which a busy shared machine does not stretch as it does
// the wall clock.
double cpuSecondsOf(const std::function<void()> &work)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    const int processes = argc > 1 ? std::stoi(argv[1]) : 1000;
    const std::string root = std::filesystem::absolute("bench/out/quitapps").string();
    std::filesystem::remove_all(root);
    const std::string proc = root + "/proc", apps = root + "/applications";
    for (int i = 0; i < 300; ++i)
        write(apps + "/app" + std::to_string(i) + ".desktop", "[Desktop Entry]\nType=Application\nName=Application "
                                                                  + std::to_string(i) + "\nExec=app" + std::to_string(i)
                                                                  + " %U\nIcon=app" + std::to_string(i) + "\n");
    // 50 applications with four helper children each; the rest are daemons and shells.
    int pid = 1000;
    for (int a = 0; a < 50; ++a) {
        const int main = pid++;
        process(proc, main, 1, "app" + std::to_string(a * 6), uint64_t(main));
        for (int c = 0; c < 4; ++c, ++pid)
            process(proc, pid, main, "app" + std::to_string(a * 6), uint64_t(pid));
    }
    while (pid < 1000 + processes) {
        process(proc, pid, 1, "daemon" + std::to_string(pid % 40), uint64_t(pid));
        ++pid;
    }

    const RunningApplications::Roots roots{proc, {apps}, ::getuid(), 1};
    std::vector<double> first, firstCpu, tick;
    size_t listed = 0;
    for (int run = 0; run < 15; ++run) {
        RunningApplications running(roots);
        firstCpu.push_back(
            cpuSecondsOf([&] { first.push_back(bench::secondsOf([&] { listed = running.list().size(); })); }));
        tick.push_back(bench::secondsOf([&] { running.list(); }));
    }
    bench::printConditions();
    std::printf("%d processes, 300 entries: %zu applications listed\n", processes, listed);
    std::printf("first listing: median %.2f ms, best %.2f ms (limit 50 ms); processor time median %.2f ms\n",
                bench::median(first) * 1e3, bench::minimum(first) * 1e3, bench::median(firstCpu) * 1e3);
    std::printf("later tick:    median %.2f ms, best %.2f ms\n", bench::median(tick) * 1e3, bench::minimum(tick) * 1e3);
    return bench::median(first) < 0.050 ? 0 : 1;
}

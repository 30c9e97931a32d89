#pragma once

// Small helpers the benchmarks share: timing, the peer tool, a generated tree.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// The machine's load and processors, printed with every result.
inline void printConditions()
{
    char load[128] = "?";
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(load, sizeof load, file))
            load[0] = 0;
        std::fclose(file);
    }
    std::printf("machine: %ld processors, load average %s", sysconf(_SC_NPROCESSORS_ONLN), load);
}

// Runs a peer tool and returns the first number it prints (du's byte count).
inline unsigned long long runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return 0;
    }
    return process.readAllStandardOutput().split('\t').value(0).trimmed().toULongLong();
}

// A file of `size` logical bytes that takes no room on the disk.
inline void sparseFile(const std::string &path, off_t size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (ftruncate(fd, size) != 0)
            std::perror(path.c_str());
        ::close(fd);
    }
}

// Fills `root` with `folders` folders of `perFolder` files each, two levels deep, with sizes
// from a fixed sequence; does nothing when a complete tree of that shape is there already.
// Returns the number of entries below root.
inline size_t generateTree(const std::string &root, size_t folders, size_t perFolder)
{
    const std::string marker = root + "/.complete-" + std::to_string(folders) + "x" + std::to_string(perFolder);
    const size_t groups = 1 + folders / 100;
    const size_t entries = groups + folders + folders * perFolder + 1;
    if (std::filesystem::exists(marker))
        return entries;
    std::filesystem::remove_all(root);
    unsigned long long state = 12345;
    for (size_t f = 0; f < folders; ++f) {
        const std::string folder = root + "/group" + std::to_string(f % groups) + "/folder" + std::to_string(f);
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < perFolder; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            sparseFile(folder + "/file" + std::to_string(i) + ".cache", off_t((state >> 33) % 200000));
        }
    }
    sparseFile(marker, 0);
    return entries;
}

} // namespace bench

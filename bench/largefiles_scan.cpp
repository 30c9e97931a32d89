// Scans a folder with the Large File Cleaner's engine, as the list page starts it, and
// prints the number of entries and the total size once the scan reports 100 %, and the peak
// memory the scan added, per entry, beyond the bytes of the names.
#include "largefiles/FileTree.h"
#include "largefiles/FolderScan.h"
#include "largefiles/LargeFileCleanerDeps.h"
#include "platform/Run.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

void count(const FileNode::Children &list, uint64_t &entries, uint64_t &nameBytes)
{
    for (const auto &node : list) {
        ++entries;
        nameBytes += node->name().size();
        count(std::as_const(*node).children(), entries, nameBytes);
    }
}

// Resident bytes now.
uint64_t resident()
{
    unsigned long long pages = 0, residentPages = 0;
    if (FILE *file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%llu %llu", &pages, &residentPages) != 2)
            residentPages = 0;
        std::fclose(file);
    }
    return residentPages * uint64_t(sysconf(_SC_PAGESIZE));
}

// The highest resident bytes so far.
uint64_t peakResident()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const uint64_t before = resident();
    auto tree = std::make_shared<FileTree>(argv[1]);
    const LargeFileCleanerDeps deps;
    auto scan = std::make_shared<FolderScan>(deps.catalog, deps.mounts, deps.pause);
    platform::RunSlot scans;
    scan->enumerateRootFileNodes(tree, scans.start());
    // Waits for the scan's run to end rather than polling its progress: a wake-up every
    // millisecond costs a core's time that no peer tool spends.
    platform::Run::waitAll(std::chrono::hours(1));
    if (scan->getProgress() < 100.0f) {
        std::fprintf(stderr, "the scan ended at %.1f %%\n", double(scan->getProgress()));
        return 1;
    }

    auto lock = tree->lock();
    uint64_t entries = 0;
    uint64_t nameBytes = 0;
    uint64_t total = 0;
    count(tree->roots(), entries, nameBytes);
    for (const auto &node : tree->roots())
        total += node->size();
    const double beyondNames = entries ? (double(peakResident() - before) - double(nameBytes)) / double(entries) : 0;
    std::printf("%llu entries, %llu bytes; peak memory beyond the names: %.1f bytes per entry\n",
                static_cast<unsigned long long>(entries), static_cast<unsigned long long>(total), beyondNames);
    std::fflush(stdout);
    // The tree is left to the end of the process: tearing a million nodes down is not part of
    // the scan (the page does it when the list is left), and no peer tool pays for it.
    std::_Exit(0);
}

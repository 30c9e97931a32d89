// The Junk Cleaner's scan of a fixture home against `du -sb` over the same folders, warm cache.
//   bench/run JunkScan [cache-folders] [files-per-folder]
#include "BenchSupport.h"

#include "junk/JunkScanner.h"
#include "platform/MountTable.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "shared/SizeText.h"
#include "shared/StandardPlaces.h"

#include <QCoreApplication>

namespace {

// The start-up volume only: the bench never looks at the machine's other volumes.
class RootOnly : public platform::MountTable {
public:
    std::vector<Mount> mounts() const override { return {Mount{1, 0, 0, "/", "ext4", "/dev/root"}}; }
    bool space(const std::string &, Space &space) const override
    {
        space = {1, 1};
        return true;
    }
    Disk disk(unsigned, unsigned) const override { return {}; }
    std::vector<Mount> pseudoMounts() const override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both counts come from the command line and stoul throws on text that is not a number, which
    // ends the run; the defaults give 2000 × 100 = 200,000 cache files.
    const size_t folders = argc > 1 ? std::stoul(argv[1]) : 2000;
    const size_t perFolder = argc > 2 ? std::stoul(argv[2]) : 100;
    // Resolved against the working directory, so the fixture lands under bench/out only when the
    // bench is started from the folder that holds bench/.
    const std::string root = std::filesystem::absolute("bench/out/junk-home").string();
    const std::string home = root + "/home/bench";
    std::printf("generating a home with %zu x %zu cache files in %s ...\n", folders, perFolder, root.c_str());
    // The number of entries the generator made is kept for the report, next to the number of items
    // the scan lists.
    const size_t entries = bench::generateTree(home + "/.cache", folders, perFolder);
    std::filesystem::create_directories(home + "/.local/share/Trash/files");
    // One large trash entry sits beside the many small cache files, so the scan also reports a
    // category whose size comes from a single file.
    bench::sparseFile(home + "/.local/share/Trash/files/old.iso", 700000000);

    // Every standard folder points inside the fixture, so neither the scan nor du reads the real
    // home.
    platform::StandardFolders::Roots roots;
    roots.userName = "bench";
    roots.uid = getuid();
    roots.home = home;
    roots.cacheHome = home + "/.cache";
    roots.dataHome = home + "/.local/share";
    roots.downloadDir = home + "/Downloads";
    roots.systemRoot = root + "/system";
    // Both services are installed before the scanner is built, since the scanner takes its mount
    // table from services() when it is constructed.
    platform::services().folders = std::make_shared<platform::StandardFolders>(roots);
    platform::services().mounts = std::make_shared<RootOnly>();

    // du gets the category folders that exist, as the scan finds them.
    QStringList duArguments{"-sb"};
    // Each category index from 0 up to categoryCount gives its folders; folders that do not exist
    // are left out, because du would report them as errors.
    for (int index = 0; index < JunkScanner::categoryCount; ++index) {
        std::vector<std::string> categoryFolders;
        StandardPlaces::appendJunkRoots(index, categoryFolders);
        for (const std::string &folder : categoryFolders)
            if (std::filesystem::is_directory(folder))
                duArguments << QString::fromStdString(folder);
    }

    const JunkScanner scanner(platform::services().catalog, platform::services().mounts);
    // The flag stays false, so no scan is ever asked to stop early.
    const std::atomic<bool> never{false};
    uint64_t ours = 0;
    size_t items = 0;
    // The counters are reset on each run, so after any round they hold that round's totals alone;
    // the byte total adds up each item's size text as parsed back, so it is only as precise as
    // those texts.
    const auto scan = [&] {
        ours = 0;
        items = 0;
        for (const auto &category : scanner.beginScan(never))
            for (const auto &item : category->detailChildren) {
                ++items;
                ours += SizeText::parse(item->size);
            }
    };
    // One untimed run of each tool comes first, so the timed rounds read from a warm cache.
    scan(); // warm the cache
    bench::runTool("du", duArguments);
    constexpr int rounds = 9;
    std::vector<double> ourTimes, duTimes;
    unsigned long long theirs = 0;
    // The two tools take turns within each round, so a change in machine load over the run falls
    // on both alike.
    for (int round = 0; round < rounds; ++round) {
        ourTimes.push_back(bench::secondsOf(scan));
        // theirs keeps what runTool returned in the last round.
        duTimes.push_back(bench::secondsOf([&] { theirs = bench::runTool("du", duArguments); }));
    }
    std::printf(
        "\ncache entries: %zu in %zu items, plus one trash entry; %d rounds each, alternating, after one warm-up\n",
        entries, items, rounds);
    bench::printConditions();
    std::printf("| tool | bytes | median s | fastest s |\n|---|---|---|---|\n");
    std::printf("| junk scan (beginScan) | %llu (from the item texts) | %.3f | %.3f |\n", (unsigned long long)ours,
                bench::median(ourTimes), bench::minimum(ourTimes));
    std::printf("| du -sb (first folder's total) | %llu | %.3f | %.3f |\n", theirs, bench::median(duTimes),
                bench::minimum(duTimes));
    // A ratio below 1 means the scan is faster: medians of 0.30 s and 0.40 s give 0.75.
    std::printf("ratio scan / du (medians): %.2f, (fastest): %.2f; below 1 is faster than du\n",
                bench::median(ourTimes) / bench::median(duTimes), bench::minimum(ourTimes) / bench::minimum(duTimes));
    return 0;
}

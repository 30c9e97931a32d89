// sizeOfFileRef against `du -sb --apparent-size` over one generated tree, warm cache, and
// the same sum through the one-thread platform::FolderWalk (the walk the duplicate search
// uses), to show what a parallel walk is worth.
//   bench/run FolderSize [folders] [files-per-folder]
#include "BenchSupport.h"

#include "shared/CommonUtilities.h"
#include "platform/FolderWalk.h"
#include "platform/Services.h"

#include <QCoreApplication>

namespace {

uint64_t sizeByFolderWalk(const std::string &root)
{
    platform::FolderWalk walk(platform::services().catalog->open(root), root);
    platform::IdentitySet counted;
    uint64_t total = 0;
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (!entry.isDirectory() && (entry.links <= 1 || counted.insert({entry.device, entry.inode}).second))
            total += entry.size;
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const size_t folders = argc > 1 ? std::stoul(argv[1]) : 3000;
    const size_t perFolder = argc > 2 ? std::stoul(argv[2]) : 100;
    const std::string root = std::filesystem::absolute("bench/out/folder-size").string();
    std::printf("generating %zu x %zu files in %s ...\n", folders, perFolder, root.c_str());
    const size_t entries = bench::generateTree(root, folders, perFolder);

    const QStringList duArguments{"-sb", "--apparent-size", QString::fromStdString(root)};
    unsigned long long ours = 0, theirs = 0;
    // Warm the cache once with each, then alternate.
    ours = CommonUtilities::sizeOfFileRef(CommonUtilities::fsref(root));
    theirs = bench::runTool("du", duArguments);
    constexpr int rounds = 9;
    unsigned long long walked = 0;
    std::vector<double> ourTimes, duTimes, walkTimes;
    for (int round = 0; round < rounds; ++round) {
        ourTimes.push_back(bench::secondsOf([&] { ours = CommonUtilities::sizeOfFileRef(CommonUtilities::fsref(root)); }));
        duTimes.push_back(bench::secondsOf([&] { theirs = bench::runTool("du", duArguments); }));
        walkTimes.push_back(bench::secondsOf([&] { walked = sizeByFolderWalk(root); }));
    }
    const double ourMedian = bench::median(ourTimes), duMedian = bench::median(duTimes);
    std::printf("\nentries below the root: %zu; %d rounds each, alternating, after one warm-up\n", entries, rounds);
    bench::printConditions();
    std::printf("| tool | bytes | median s | fastest s |\n|---|---|---|---|\n");
    std::printf("| sizeOfFileRef | %llu | %.3f | %.3f |\n", ours, ourMedian, bench::minimum(ourTimes));
    std::printf("| du -sb --apparent-size | %llu | %.3f | %.3f |\n", theirs, duMedian, bench::minimum(duTimes));
    std::printf("| FolderWalk, one thread | %llu | %.3f | %.3f |\n", walked, bench::median(walkTimes),
                bench::minimum(walkTimes));
    const size_t foldersWithRoot = entries - folders * perFolder;
    std::printf("du also counts the %zu folders' own sizes: %llu bytes more, %.0f a folder\n", foldersWithRoot,
                theirs - ours, double(theirs - ours) / double(foldersWithRoot));
    std::printf("ratio sizeOfFileRef / du (medians): %.2f, (fastest): %.2f; below 1 is faster than du\n",
                ourMedian / duMedian, bench::minimum(ourTimes) / bench::minimum(duTimes));
    return 0;
}

// ItemSize::of against `du -sb --apparent-size` over one generated tree, warm cache, and
// the same sum through the one-thread platform::FolderWalk (the walk the duplicate search
// uses), to show what a parallel walk is worth.
//   bench/run FolderSize [folders] [files-per-folder]
// `bench/run FolderSize 100000 100` sizes a tree of ten million entries, made once and kept;
// a tree is made only where the file system has free inodes for it twice over (the machine
// may be shared), and skipped with a message elsewhere. Times are also given per entry, to
// compare trees of different sizes.
//   bench/run FolderSize --tree DIR [rounds]
// sizes a tree made elsewhere instead (bench/largefiles.sh makes one of any size, also on a file
// system of its own), in fewer rounds where it is large.
#include "BenchSupport.h"

#include "platform/FileRef.h"
#include "platform/FolderWalk.h"
#include "platform/Services.h"
#include "shared/ItemSize.h"

#include <QCoreApplication>

#include <fstream>

#include <sys/statvfs.h>

namespace {

uint64_t sizeByFolderWalk(const std::string &root, size_t *entries = nullptr)
{
    platform::FolderWalk walk(platform::services().catalog->open(root), root);
    platform::IdentitySet counted;
    uint64_t total = 0;
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (entries)
            ++*entries;
        if (!entry.isDirectory() && (entry.links <= 1 || counted.insert({entry.device, entry.inode}).second))
            total += entry.size;
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool given = argc > 2 && std::string(argv[1]) == "--tree";
    std::string root;
    size_t entries = 0;
    size_t generatedFiles = 0; // in a tree made here
    int rounds = 9;
    if (given) {
        root = std::filesystem::absolute(argv[2]).string();
        rounds = argc > 3 ? std::stoi(argv[3]) : rounds;
        if (!std::filesystem::is_directory(root)) {
            std::printf("skipped: %s is no folder\n", root.c_str());
            return 0;
        }
        // A tree that bench/largefiles.sh made says how many entries it holds; others are counted.
        if (std::ifstream marker(root + "/.entries"); !(marker >> entries))
            sizeByFolderWalk(root, &entries);
    } else {
        const size_t folders = argc > 1 ? std::stoul(argv[1]) : 3000;
        const size_t perFolder = argc > 2 ? std::stoul(argv[2]) : 100;
        root = std::filesystem::absolute("bench/out/folder-size").string();
        const size_t wanted = folders + folders / 100 + folders * perFolder + 2;
        struct statvfs volume {};
        std::filesystem::create_directories(root);
        if (!std::filesystem::exists(root + "/.complete-" + std::to_string(folders) + "x" + std::to_string(perFolder))
            && (statvfs(root.c_str(), &volume) != 0 || volume.f_favail < 2 * wanted)) {
            std::printf("skipped: a tree of %zu entries needs as many inodes and %s has %llu free; it is made only "
                        "where twice that many are free (or give one made elsewhere with --tree)\n",
                        wanted, root.c_str(), static_cast<unsigned long long>(volume.f_favail));
            return 0;
        }
        std::printf("generating %zu x %zu files in %s ...\n", folders, perFolder, root.c_str());
        entries = bench::generateTree(root, folders, perFolder);
        generatedFiles = folders * perFolder;
    }

    const QStringList duArguments{"-sb", "--apparent-size", QString::fromStdString(root)};
    unsigned long long ours = 0, theirs = 0;
    platform::Catalog &catalog = *platform::services().catalog;
    const platform::MountTable &mounts = *platform::services().mounts;
    // Warm the cache once with each, then alternate.
    ours = ItemSize::of(platform::FileRef::fromPath(root), catalog, mounts);
    theirs = bench::runTool("du", duArguments);
    unsigned long long walked = 0;
    std::vector<double> ourTimes, duTimes, walkTimes;
    for (int round = 0; round < rounds; ++round) {
        ourTimes.push_back(
            bench::secondsOf([&] { ours = ItemSize::of(platform::FileRef::fromPath(root), catalog, mounts); }));
        duTimes.push_back(bench::secondsOf([&] { theirs = bench::runTool("du", duArguments); }));
        walkTimes.push_back(bench::secondsOf([&] { walked = sizeByFolderWalk(root); }));
    }
    const double ourMedian = bench::median(ourTimes), duMedian = bench::median(duTimes);
    std::printf("\nentries below the root: %zu; %d rounds each, alternating, after one warm-up\n", entries, rounds);
    bench::printConditions();
    std::printf("| tool | bytes | median s | fastest s |\n|---|---|---|---|\n");
    std::printf("| ItemSize::of | %llu | %.3f | %.3f |\n", ours, ourMedian, bench::minimum(ourTimes));
    std::printf("| du -sb --apparent-size | %llu | %.3f | %.3f |\n", theirs, duMedian, bench::minimum(duTimes));
    std::printf("| FolderWalk, one thread | %llu | %.3f | %.3f |\n", walked, bench::median(walkTimes),
                bench::minimum(walkTimes));
    if (generatedFiles) {
        const size_t foldersWithRoot = entries - generatedFiles;
        std::printf("du also counts the %zu folders' own sizes: %llu bytes more, %.0f a folder\n", foldersWithRoot,
                    theirs - ours, double(theirs - ours) / double(foldersWithRoot));
    }
    std::printf("median per entry: ItemSize::of %.3f us, du %.3f us\n", ourMedian * 1e6 / double(entries),
                duMedian * 1e6 / double(entries));
    std::printf("ratio ItemSize::of / du (medians): %.2f, (fastest): %.2f; below 1 is faster than du\n",
                ourMedian / duMedian, bench::minimum(ourTimes) / bench::minimum(duTimes));
    return 0;
}

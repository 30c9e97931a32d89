// Scans a folder with the Large File Cleaner's engine, as the list page starts it, and
// prints the number of entries and the total size once the scan reports 100 %.
#include "LagFile/EumeRoot.h"
#include "LagFile/FileTree.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace {

void count(const FileNode::Children &list, uint64_t &entries)
{
    for (const auto &node : list) {
        ++entries;
        count(std::as_const(*node).children(), entries);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    auto tree = std::make_shared<FileTree>(argv[1]);
    auto scan = std::make_shared<EumeRoot>();
    scan->eumeAllRootFileNodeWithRootArr(tree);
    while (scan->getProgress() < 100.0f)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto lock = tree->lock();
    uint64_t entries = 0;
    uint64_t total = 0;
    count(tree->roots(), entries);
    for (const auto &node : tree->roots())
        total += node->size();
    std::printf("%llu entries, %llu bytes\n", static_cast<unsigned long long>(entries),
                static_cast<unsigned long long>(total));
    return 0;
}

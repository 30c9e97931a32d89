// Runs Pumicor's duplicate search on a folder and prints the groups the way the peer tools
// do: one path a line, a blank line after each group; file groups first, then bundles.
//
// A command-line tool needs only the engine's services: defining them here keeps the
// program's window services, and the interface libraries they bring, out of this binary,
// as they would be out of any command-line duplicate finder. The engine needs no event loop,
// so there is no application object either.
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSearchSession.h"
#include "platform/Catalog.h"
#include "platform/FileReader.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"

#include <cstdio>

namespace platform {

Services &services()
{
    static Services instance = [] {
        Services s;
        s.log = std::make_shared<SystemLog>();
        s.catalog = std::make_shared<LinuxCatalog>();
        s.fileReader = std::make_shared<LinuxFileReader>();
        s.mounts = std::make_shared<LinuxMountTable>();
        s.folders = std::make_shared<StandardFolders>(StandardFolders::forCurrentUser());
        return s;
    }();
    return instance;
}

void resetServices() {}

} // namespace platform

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    DuplicateSearchSession search;
    search.beginSearchAtPath(argv[1], 0);
    auto engine = search.engine();
    if (!engine)
        return 1;
    std::vector<FileGroup> files;
    std::vector<AppGroup> bundles;
    engine->getAllDuplicateFile(files);
    engine->getAllAppDuplicateDir(bundles);
    for (const FileGroup &group : files) {
        for (const FileItemPtr &item : group)
            std::printf("%s\n", item->filePathName.c_str());
        std::printf("\n");
    }
    for (const AppGroup &group : bundles) {
        for (const AppItemPtr &item : group)
            std::printf("%s\n", item->directoryPathName.c_str());
        std::printf("\n");
    }
    return 0;
}

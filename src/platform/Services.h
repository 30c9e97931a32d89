#pragma once

#include <memory>

namespace platform {

class Log;
class ModalRunner;
class Catalog;
class FileReader;
class StandardFolders;
class MountTable;
class Elevation;
class Workspace;
class SystemVersion;

// Every platform service the program calls, reached through one place so that tests can
// replace any entry with a double. Entries are set before any worker starts and not changed
// while one runs.
struct Services {
    std::shared_ptr<Log> log;
    // Empty in the engine library: the program sets a QtModalRunner when it starts, tests a double.
    std::shared_ptr<ModalRunner> modal;
    std::shared_ptr<Catalog> catalog;
    std::shared_ptr<FileReader> fileReader;
    std::shared_ptr<StandardFolders> folders;
    std::shared_ptr<MountTable> mounts;
    std::shared_ptr<Elevation> elevation;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<SystemVersion> systemVersion;
};

Services &services();

// Puts the real Linux services back (tests call it between cases).
void resetServices();

} // namespace platform

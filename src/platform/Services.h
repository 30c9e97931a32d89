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
class Clock;
class Bundle;
class ConfigDir;
class Compositor;
class TopWindows;
class UserDefaults;
class SettingsList;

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
    // Empty in the engine library, as are compositor and windows: they need Qt Gui or the X
    // server, so the program adds them with addDesktopServices (DesktopServices.h).
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<SystemVersion> systemVersion;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Bundle> bundle;
    std::shared_ptr<ConfigDir> configDir;
    std::shared_ptr<Compositor> compositor;
    std::shared_ptr<TopWindows> windows;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<SettingsList> settings;
};

// Lives until the process ends: a worker still running at exit may look a service up. A
// worker copies the service pointers it needs when it starts.
Services &services();

} // namespace platform

#pragma once

#include "internet/BrowserNode.h"
#include "internet/KindRules.h"
#include "shared/RunningApplications.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Clock;
class ModalRunner;
class MountTable;
class Workspace;
} // namespace platform

// What Internet Cleanup and its engines reach outside themselves. Made on the main thread;
// by default this machine's: the services' standard folders, mounts and clock, the bundle's
// path list, the running applications and their signals. The page adds its prompt and notice.
struct InternetCleanupDeps {
    InternetCleanupDeps();

    // What a scan looks at: the applications folders, the bundle's path list (browser word ->
    // kind name -> path format), the user whose data it is, and the mounts it must not enter.
    std::vector<std::string> applicationFolders;
    QVariantMap eraserHistory;
    KindRules::Home home;
    std::shared_ptr<platform::MountTable> mounts;
    // Where a desktop entry's program is looked for when its Exec names no folder ($PATH).
    std::vector<std::string> programFolders;

    std::function<std::vector<RunningApplication>()> running;
    // The live holders of these profile locks (see RunningBrowsers::holder).
    std::function<std::vector<RunningApplication>(const std::vector<ProfileLock> &)> holders;
    // Shows the prompt with the note; true when the user chose Close.
    std::function<bool(const QString &note)> askClose;
    // Asks the application to end (the default signal), only while the pid still names it.
    std::function<RunningApplications::Quit(const RunningApplication &)> end;
    // Whether the application is still running; asked from a worker.
    std::function<bool(const RunningApplication &)> isRunning;
    std::function<bool(const std::string &folder)> writable;
    std::function<void()> safariNotice;
    // Times the wait for ended browsers, which is given up after `waitMs`.
    std::shared_ptr<platform::Clock> clock;
    int waitMs = 5000;
    // Opens the page's notices, and the help page one of them links to.
    std::shared_ptr<platform::ModalRunner> modal;
    std::shared_ptr<platform::Workspace> workspace;

    // Holders looked for under this /proc and with this host name.
    static std::function<std::vector<RunningApplication>(const std::vector<ProfileLock> &)>
    lockHolders(const std::string &procRoot, const std::string &hostName);
};

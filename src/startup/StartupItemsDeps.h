#pragma once

#include "startup/AutostartEntries.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What Startup Items reaches outside itself: the autostart folders, the store of login items
// over them, and the clock of its waits. Tests put a scripted store or a manual clock in.
struct StartupItemsDeps {
    AutostartFolders folders = AutostartFolders::of(*platform::services().folders);
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    // Opens the page's notices and choosers.
    std::shared_ptr<platform::ModalRunner> modal = platform::services().modal;
    // Where the chooser starts when no applications folder exists.
    std::string home = platform::services().folders->roots().home;
    std::function<platform::PathError(const AutostartFolders &, std::optional<std::vector<LoginItem>> &)>
        copyLoginItems = copyAutostartItems;
    std::function<platform::PathError(const AutostartFolders &, const QUrl &, bool)> addURLAtEnd = addAutostartUrlAtEnd;
    std::function<platform::PathError(const AutostartFolders &, int64_t)> remove = removeAutostartItemAt;
    std::function<platform::PathError(const AutostartFolders &, const LoginItem &)> removeItem = removeAutostartItem;
};

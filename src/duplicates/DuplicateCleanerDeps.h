#pragma once

#include "platform/ItemRemover.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DuplicateSearchSession;

// What the Duplicate Cleaner reaches outside itself, given to its page model and its engines
// when they are made. Each entry defaults to the program's own service; tests replace the
// ones they need.
struct DuplicateCleanerDeps {
    // Removes one copy below the searched folder; with an identity, only while the copy is
    // still who the search saw; stopping when `watch` says. Nothing when it is gone, else the
    // errno that kept it and where it was met.
    using Remover = std::function<platform::PathError(const platform::RemovalRoot &root, const std::string &path,
                                                      const std::optional<platform::ItemIdentity> &expected,
                                                      const platform::RemovalWatch &watch)>;
    using SearchFactory = std::function<std::shared_ptr<DuplicateSearchSession>(const DuplicateCleanerDeps &deps)>;

    // The search reads the disk through these.
    std::shared_ptr<platform::Catalog> catalog = platform::services().catalog;
    std::shared_ptr<platform::FileReader> fileReader = platform::services().fileReader;
    std::shared_ptr<platform::MountTable> mounts = platform::services().mounts;
    SearchFactory newSearch = newSession;
    Remover remove = removeWithAdminSession;
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    std::shared_ptr<platform::Workspace> workspace = platform::services().workspace;
    // Opens the page's notices and choosers.
    std::shared_ptr<platform::ModalRunner> modal = platform::services().modal;
    // Searched until the user chooses another folder.
    std::string home = platform::services().folders->roots().home;

    static std::shared_ptr<DuplicateSearchSession> newSession(const DuplicateCleanerDeps &deps);
    // With the user's rights, else with the administrator right (AdminSession).
    static platform::PathError removeWithAdminSession(const platform::RemovalRoot &root, const std::string &path,
                                                      const std::optional<platform::ItemIdentity> &expected,
                                                      const platform::RemovalWatch &watch);
};

#pragma once

#include "duplicates/DuplicateSearchSession.h"

#include "platform/Clock.h"
#include "platform/ItemRemover.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "platform/Workspace.h"
#include "shared/AdminSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the Duplicate Cleaner reaches outside itself, given to its page model at construction.
// Each entry defaults to the program's own service; tests replace the ones they need.
struct DuplicateCleanerDeps {
    // Removes one copy below the searched folder; with an identity, only while the copy is
    // still who the search saw. 0 when it is gone, else the errno value that kept it.
    using Remover = std::function<int(const platform::RemovalRoot &root, const std::string &path,
                                      const std::optional<platform::ItemIdentity> &expected)>;
    using SearchFactory = std::function<std::shared_ptr<DuplicateSearchSession>()>;

    SearchFactory newSearch = [] { return std::make_shared<DuplicateSearchSession>(); };
    Remover remove = [](const platform::RemovalRoot &root, const std::string &path,
                        const std::optional<platform::ItemIdentity> &expected) {
        return AdminSession::shareQvAuthorization().removePath(root, path, expected);
    };
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    std::shared_ptr<platform::Workspace> workspace = platform::services().workspace;
    // Searched until the user chooses another folder.
    std::string home = platform::services().folders->roots().home;
};

#pragma once

#include "largefiles/ScanPauseGate.h"
#include "platform/ItemRemover.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the Large File Cleaner's page, selection and scans reach outside themselves, given to
// the page when it is made: the platform's own services unless a test puts doubles in their
// place.
struct LargeFileCleanerDeps {
    // Removes one entry below the scanned folder permanently, never following a link nor
    // entering another mount, and only while it is still who the scan saw (when that is
    // known), stopping and telling what went inside a folder as `watch` asks: nothing when it
    // is gone, else the errno that kept it (ECANCELED when stopped) and where it was met.
    using Remover = std::function<platform::PathError(const platform::RemovalRoot &root, const std::string &path,
                                                      const std::optional<platform::ItemIdentity> &seen,
                                                      const platform::RemovalWatch &watch)>;

    // The scan lists folders through these.
    std::shared_ptr<platform::Catalog> catalog = platform::services().catalog;
    std::shared_ptr<platform::MountTable> mounts = platform::services().mounts;
    Remover remove = removeItem;
    // Paces the list's refresh, the deletion's start and its progress bar.
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    // Shows an entry in the file manager.
    std::shared_ptr<platform::Workspace> workspace = platform::services().workspace;
    // Opens the page's notices and choosers.
    std::shared_ptr<platform::ModalRunner> modal = platform::services().modal;
    // Where the chooser starts.
    std::string home = platform::services().folders->roots().home;
    // The pause of the page's scans: a scan started while it is set begins paused.
    std::shared_ptr<ScanPauseGate> pause = std::make_shared<ScanPauseGate>();

    // With platform::ItemRemover.
    static platform::PathError removeItem(const platform::RemovalRoot &root, const std::string &path,
                                          const std::optional<platform::ItemIdentity> &seen,
                                          const platform::RemovalWatch &watch);
};

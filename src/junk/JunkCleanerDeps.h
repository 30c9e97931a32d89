#pragma once

#include "junk/JunkFileNode.h"
#include "junk/JunkScanner.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "shared/AdminSession.h"

#include <memory>

// What the Junk Cleaner's page and engines use, given to the page when it is made: the
// platform's own services unless a test puts doubles in their place.
struct JunkCleanerDeps {
    // Lists the six categories.
    std::shared_ptr<const JunkScanner> scanner =
        std::make_shared<JunkScanner>(platform::services().catalog, platform::services().mounts);
    // Removes what Clean removes.
    std::shared_ptr<JunkRemover> remover =
        std::make_shared<JunkFileNode>(platform::services().folders, AdminSession::shared());
    // Paces the scan's progress bar.
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    // Opens the page's notices.
    std::shared_ptr<platform::ModalRunner> modal = platform::services().modal;
};

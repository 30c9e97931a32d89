#pragma once

#include "platform/Services.h"

#include <QString>

#include <memory>

// What the Disk Manager's page and engines reach outside themselves, given to the page when
// it is made: the platform's own services unless a test puts doubles in their place.
struct DiskManagerDeps {
    // Holds the refresh and the notices, paces the format progress.
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    // Opens a mounted volume in the file manager.
    std::shared_ptr<platform::Workspace> workspace = platform::services().workspace;
    // What is mounted now, compared when the mount table signals a change.
    std::shared_ptr<platform::MountTable> mounts = platform::services().mounts;
    // The kernel's mount table file, watched for changes.
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    // Says whether the format menu's popup draws a border.
    std::shared_ptr<platform::SystemVersion> systemVersion = platform::services().systemVersion;
};

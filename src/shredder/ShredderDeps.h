#pragma once

#include "platform/Clock.h"
#include "platform/MountTable.h"
#include "platform/Services.h"
#include "shredder/VolumeFormat.h"

#include <memory>

// What the File Shredder reaches outside itself: how a device's file system is asked for, how
// long the erase tool may go without any progress before it is stopped, the clock of the
// list's check boxes, the mounts that tell which file system holds a path, what opens the
// file chooser and the notices, and what opens the support page.
struct ShredderDeps {
    VolumeFormat::DeviceProbe deviceProbe = VolumeFormat::lsblk;
    // The tool reports each block it has put on the disk: it may take as long as the file
    // needs at whatever pace the disk has, and is stopped only after this long without any
    // progress.
    int eraseQuietMs = 60'000;
    std::shared_ptr<platform::Clock> clock = platform::services().clock;
    std::shared_ptr<platform::MountTable> mounts = platform::services().mounts;
    std::shared_ptr<platform::ModalRunner> modal = platform::services().modal;
    std::shared_ptr<platform::Workspace> workspace = platform::services().workspace;
};

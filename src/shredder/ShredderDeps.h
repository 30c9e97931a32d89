#pragma once

#include "shredder/VolumeFormat.h"

// What the File Shredder reaches outside itself: how a device's file system is asked for,
// and how long the erase tool may go without any progress before it is stopped.
struct ShredderDeps {
    VolumeFormat::DeviceProbe deviceProbe = VolumeFormat::lsblk;
    // The tool reports each block it has put on the disk: it may take as long as the file
    // needs at whatever pace the disk has, and is stopped only after this long without any
    // progress.
    int eraseQuietMs = 60'000;
};

#pragma once

#include "BlockDevice.h"
#include "Host.h"
#include "SystemState.h"

#include <QString>

namespace diskutil {

// Decides whether a verb may touch a device: never one the running system uses, nor one
// that holds such a device (a disk under the encrypted volume under the root volume).
class DeviceGuard {
public:
    enum class Use {
        Change, // erase, reformat, rename, repair: also refuses mounted volumes on it and read-only media
        Detach, // unmount, eject: volumes mounted in the removable-media folders are its job
    };

    DeviceGuard(const SystemState &state, const Host &host) : state_(state), host_(host) {}

    // Empty when the device may be used; else why not, as one sentence.
    QString refusal(const BlockDevice &target, Use use) const;

private:
    QString systemUse(const BlockDevice &device) const;
    QString heldRefusal(const BlockDevice &target, const BlockDevice &device, Use use) const;

    const SystemState &state_;
    const Host &host_;
};

} // namespace diskutil

#pragma once

#include "BlockDevice.h"
#include "Host.h"
#include "SystemState.h"

#include <QString>
#include <QVariantMap>

namespace diskutil {

// The property lists of `list` and `info`, under the keys the Disk Manager reads.
class VolumeDescription {
public:
    VolumeDescription(const SystemState &state, const Host &host) : state_(state), host_(host) {}

    QVariantMap info(const BlockDevice &device) const;
    // "AllDisksAndPartitions": one entry per disk, the volumes built on it under "Partitions".
    QVariantMap list() const;

    // "MS-DOS FAT32", "ExFAT", "NTFS" ...; empty for a device without a file system.
    static QString fileSystemName(const BlockDevice &device);
    // Where the device is mounted, preferring the removable-media folders; empty when it is not.
    std::string mountPoint(const BlockDevice &device) const;

private:
    const SystemState &state_;
    const Host &host_;
};

} // namespace diskutil

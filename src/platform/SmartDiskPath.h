#pragma once

#include <string>

namespace platform {

// Finds a disk's folder in sysfs and its temperature sensor.
class SmartDiskPath {
public:
    SmartDiskPath() = delete;

    // The whole disk under a block device: a partition gives its disk, a device-mapper
    // device the disk under its first underlying device. Empty when unknown.
    static std::string wholeDisk(const std::string &sysRoot, unsigned major, unsigned minor);
    // The whole disk under the file system mounted at "/": from its device, else from the
    // device it names as its source; on btrfs from /sys/fs/btrfs/<uuid>/devices, on ZFS from
    // the block devices udev knows as members of its pool (`udevData`, /run/udev/data), on
    // overlay from the file system under its upper, then lower folders. Empty when unknown
    // (a container's overlay whose folders lie outside its view, a network root).
    static std::string rootDisk(const std::string &mountInfo, const std::string &sysRoot,
                                const std::string &udevData = "/run/udev/data");
    // The disk's temperature input in millidegrees (drivetemp or NVMe); empty when none.
    static std::string hwmonInput(const std::string &diskDir);
};

} // namespace platform

/*
 * Turns a disk name into a SMART device by first resolving the name to the disk's sysfs folder. It
 * then prefers the disk's hwmon temperature input and falls back to ATA pass-through on the
 * matching /dev node.
 */
#include "platform/SmartDevice.h"

#include "platform/AtaSmartDevice.h"
#include "platform/HwmonSmartDevice.h"
#include "platform/SmartDiskPath.h"

#include <filesystem>

namespace platform {

std::unique_ptr<SmartDevice> SmartDevice::open(const std::string &name, const Roots &roots)
{
    // Any other name must be a bare kernel name; one with a slash or starting with "disk" or
    // "rdisk" leaves the folder empty, so the answer is null.
    std::string diskDir;
    if (name == "disk0" || name == "rdisk0") {
        diskDir = SmartDiskPath::rootDisk(roots.mountInfo, roots.sys, roots.udevData);
    } else if (!name.empty() && name.find('/') == std::string::npos && name.rfind("disk", 0) != 0
               && name.rfind("rdisk", 0) != 0) {
        std::error_code error;
        diskDir = std::filesystem::canonical(roots.sys + "/class/block/" + name, error).string();
    }
    if (diskDir.empty())
        return nullptr;
    if (const std::string input = SmartDiskPath::hwmonInput(diskDir); !input.empty())
        return std::make_unique<HwmonSmartDevice>(input);
    // The /dev node takes the resolved folder's last part, so a folder ending in /sda gives
    // /dev/sda.
    return AtaSmartDevice::open(roots.dev + "/" + std::filesystem::path(diskDir).filename().string());
}

std::unique_ptr<SmartDevice> SmartDevice::open(const std::string &name)
{
    return open(name, Roots{});
}

} // namespace platform

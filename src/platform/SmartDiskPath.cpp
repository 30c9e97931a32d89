#include "platform/SmartDiskPath.h"

#include "platform/MountTable.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path toWholeDisk(fs::path device)
{
    std::error_code error;
    // Stacked device-mapper devices (encryption over LVM, say) are followed a few levels down.
    for (int depth = 0; depth < 8; ++depth) {
        const fs::path slaves = device / "slaves";
        std::vector<fs::path> below;
        for (const auto &item : fs::directory_iterator(slaves, error))
            below.push_back(item.path());
        if (below.empty())
            break;
        std::sort(below.begin(), below.end());
        device = fs::canonical(below.front(), error);
        if (error)
            return {};
    }
    if (fs::exists(device / "partition", error))
        device = device.parent_path();
    return device;
}

} // namespace

std::string SmartDiskPath::wholeDisk(const std::string &sysRoot, unsigned major, unsigned minor)
{
    std::error_code error;
    const fs::path device =
        fs::canonical(sysRoot + "/dev/block/" + std::to_string(major) + ':' + std::to_string(minor), error);
    if (error)
        return {};
    return toWholeDisk(device).string();
}

std::string SmartDiskPath::rootDisk(const std::string &mountInfo, const std::string &sysRoot)
{
    const std::vector<MountTable::Mount> mounts = LinuxMountTable(mountInfo, sysRoot).mounts();
    // The last mount on "/" is the one that is seen.
    const auto root = std::find_if(mounts.rbegin(), mounts.rend(), [](const auto &m) { return m.root == "/"; });
    if (root == mounts.rend() || root->major == 0)
        return {};
    return wholeDisk(sysRoot, root->major, root->minor);
}

std::string SmartDiskPath::hwmonInput(const std::string &diskDir)
{
    std::error_code error;
    // drivetemp hangs its sensor below the SCSI device, NVMe below the controller.
    for (const fs::path &parent : {fs::path(diskDir) / "device" / "hwmon", fs::path(diskDir) / "device"}) {
        std::vector<fs::path> inputs;
        for (const auto &item : fs::directory_iterator(parent, error))
            if (item.path().filename().string().rfind("hwmon", 0) == 0 && fs::exists(item.path() / "temp1_input", error))
                inputs.push_back(item.path() / "temp1_input");
        if (!inputs.empty())
            return std::min_element(inputs.begin(), inputs.end())->string();
    }
    return {};
}

} // namespace platform

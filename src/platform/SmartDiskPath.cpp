#include "platform/SmartDiskPath.h"

#include "platform/MountTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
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

using Mount = MountTable::Mount;

std::string firstLine(const fs::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The whole disk of the first of these block devices (sysfs paths), in name order.
std::string firstDisk(std::vector<fs::path> devices)
{
    std::sort(devices.begin(), devices.end());
    for (const fs::path &device : devices) {
        std::error_code error;
        const fs::path real = fs::canonical(device, error);
        if (!error)
            return toWholeDisk(real).string();
    }
    return {};
}

// A block device named by its /dev path: "/dev/nvme0n1p2", or a device-mapper name.
std::string diskOfDevicePath(const std::string &sysRoot, const std::string &source)
{
    if (source.rfind("/dev/", 0) != 0)
        return {};
    const std::string name = fs::path(source).filename().string();
    std::error_code error;
    if (source.rfind("/dev/mapper/", 0) == 0) {
        for (const auto &item : fs::directory_iterator(sysRoot + "/class/block", error))
            if (firstLine(item.path() / "dm" / "name") == name)
                return firstDisk({item.path()});
        return {};
    }
    if (name.empty() || !fs::exists(sysRoot + "/class/block/" + name, error))
        return {};
    return firstDisk({sysRoot + "/class/block/" + name});
}

// A btrfs file system may span several devices, and its source may name none of them by its
// kernel name: the file system that has the source's device, else the only one there is.
std::string btrfsDisk(const std::string &sysRoot, const std::string &source)
{
    std::error_code error;
    std::vector<std::vector<fs::path>> systems;
    const std::string name = fs::path(source).filename().string();
    for (const auto &uuid : fs::directory_iterator(sysRoot + "/fs/btrfs", error)) {
        std::vector<fs::path> devices;
        std::error_code listError;
        for (const auto &device : fs::directory_iterator(uuid.path() / "devices", listError))
            devices.push_back(device.path());
        if (devices.empty())
            continue;
        if (std::any_of(devices.begin(), devices.end(), [&](const fs::path &d) { return d.filename() == name; }))
            return firstDisk(devices);
        systems.push_back(std::move(devices));
    }
    return systems.size() == 1 ? firstDisk(systems.front()) : std::string();
}

// The pool is what comes before the first "/" of the dataset; its member devices carry the
// pool's name as their file-system label in udev's database.
std::string zfsDisk(const std::string &sysRoot, const std::string &udevData, const std::string &dataset)
{
    const std::string pool = dataset.substr(0, dataset.find('/'));
    std::error_code error;
    std::vector<fs::path> members;
    for (const auto &item : fs::directory_iterator(sysRoot + "/class/block", error)) {
        const std::string device = firstLine(item.path() / "dev");
        if (device.empty())
            continue;
        std::ifstream in(udevData + "/b" + device);
        bool member = false, inPool = false;
        for (std::string line; std::getline(in, line);) {
            member = member || line == "E:ID_FS_TYPE=zfs_member";
            inPool = inPool || line == "E:ID_FS_LABEL=" + pool;
        }
        if (member && inPool)
            members.push_back(item.path());
    }
    return firstDisk(members);
}

std::string diskOf(const Mount &mount, const std::vector<Mount> &mounts, const std::string &sysRoot,
                   const std::string &udevData, int depth);

// The mount that holds a folder: the last of those whose mount point is the longest prefix.
const Mount *mountHolding(const std::vector<Mount> &mounts, const std::string &folder, const Mount &besides)
{
    const Mount *best = nullptr;
    for (const Mount &mount : mounts) {
        const std::string &point = mount.root;
        const bool holds =
            folder == point || point == "/"
            || (folder.rfind(point, 0) == 0 && folder.size() > point.size() && folder[point.size()] == '/');
        if (&mount != &besides && holds && (!best || point.size() >= best->root.size()))
            best = &mount;
    }
    return best;
}

std::string overlayDisk(const Mount &overlay, const std::vector<Mount> &mounts, const std::string &sysRoot,
                        const std::string &udevData, int depth)
{
    // The upper folder takes the writes, so it comes first; then each lower folder.
    std::vector<std::string> folders;
    std::istringstream options(overlay.superOptions);
    std::string upper;
    for (std::string option; std::getline(options, option, ',');) {
        if (option.rfind("upperdir=", 0) == 0)
            upper = option.substr(9);
        else if (option.rfind("lowerdir=", 0) == 0) {
            std::istringstream lowers(option.substr(9));
            for (std::string lower; std::getline(lowers, lower, ':');)
                folders.push_back(lower);
        }
    }
    if (!upper.empty())
        folders.insert(folders.begin(), upper);
    for (const std::string &folder : folders)
        if (const Mount *holder = mountHolding(mounts, folder, overlay); holder && holder->root != overlay.root)
            if (std::string disk = diskOf(*holder, mounts, sysRoot, udevData, depth + 1); !disk.empty())
                return disk;
    return {};
}

std::string diskOf(const Mount &mount, const std::vector<Mount> &mounts, const std::string &sysRoot,
                   const std::string &udevData, int depth)
{
    if (depth > 4)
        return {};
    // btrfs, ZFS and overlay give their mounts a device number of no block device.
    if (mount.major != 0)
        if (std::string disk = SmartDiskPath::wholeDisk(sysRoot, mount.major, mount.minor); !disk.empty())
            return disk;
    if (mount.fsType == "zfs")
        return zfsDisk(sysRoot, udevData, mount.source);
    if (mount.fsType == "overlay")
        return overlayDisk(mount, mounts, sysRoot, udevData, depth);
    if (std::string disk = diskOfDevicePath(sysRoot, mount.source); !disk.empty())
        return disk;
    return mount.fsType == "btrfs" ? btrfsDisk(sysRoot, mount.source) : std::string();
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

std::string SmartDiskPath::rootDisk(const std::string &mountInfo, const std::string &sysRoot,
                                    const std::string &udevData)
{
    const std::vector<Mount> mounts = LinuxMountTable(mountInfo, sysRoot).mounts();
    // The last mount on "/" is the one that is seen.
    const auto root = std::find_if(mounts.rbegin(), mounts.rend(), [](const Mount &m) { return m.root == "/"; });
    if (root == mounts.rend())
        return {};
    return diskOf(*root, mounts, sysRoot, udevData, 0);
}

std::string SmartDiskPath::hwmonInput(const std::string &diskDir)
{
    std::error_code error;
    // drivetemp hangs its sensor below the SCSI device, NVMe below the controller.
    for (const fs::path &parent : {fs::path(diskDir) / "device" / "hwmon", fs::path(diskDir) / "device"}) {
        std::vector<fs::path> inputs;
        for (const auto &item : fs::directory_iterator(parent, error))
            if (item.path().filename().string().rfind("hwmon", 0) == 0
                && fs::exists(item.path() / "temp1_input", error))
                inputs.push_back(item.path() / "temp1_input");
        if (!inputs.empty())
            return std::min_element(inputs.begin(), inputs.end())->string();
    }
    return {};
}

} // namespace platform

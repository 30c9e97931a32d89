/*
 * Reads the kernel's mount list line by line into Mount records, keeping either the user-visible
 * volumes or only the pseudo file systems, and answers space and disk questions from statvfs and
 * the sysfs block-device tree. PseudoFileSystems turns the pseudo mounts into a list of device
 * numbers once, so a walk can test a folder's st_dev without reading the table again. Both the
 * mount list file and the sysfs root come from the constructor, so another file or folder can be
 * given in their place.
 */
#include "platform/MountTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The volume list leaves out every file system of the kernel's own, pseudo or not.
bool isKernelFileSystem(const std::string &fsType)
{
    // These are not pseudo file systems (tmpfs may hold users' files), yet they are still left out
    // of the volume list.
    static const std::array<const char *, 3> others = {"tmpfs", "ramfs", "fuse.portal"};
    return MountTable::isPseudoFileSystem(fsType) || std::find(others.begin(), others.end(), fsType) != others.end();
}

std::string firstLine(const fs::path &file)
{
    // A missing or unreadable file yields an empty string, which equals neither "1" nor "5" in the
    // callers.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::string MountTable::unescape(const std::string &field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it; "\040" gives 0*64
        // + 4*8 + 0 = 32, a blank. Any other backslash is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()
            && std::all_of(field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool MountTable::isNetworkFileSystem(const std::string &fsType)
{
    static const std::array<const char *, 14> kinds = {
        "nfs", "nfs4", "cifs",      "smb3",       "smbfs", "ncpfs",       "afs",
        "9p",  "ceph", "glusterfs", "fuse.sshfs", "davfs", "fuse.davfs2", "fuse.glusterfs"};
    return std::find(kinds.begin(), kinds.end(), fsType) != kinds.end();
}

bool MountTable::isPseudoFileSystem(const std::string &fsType)
{
    static const std::array<const char *, 21> kinds = {
        "proc",    "sysfs",   "devtmpfs",    "devpts",   "cgroup",     "cgroup2",   "securityfs",
        "debugfs", "tracefs", "pstore",      "bpf",      "mqueue",     "hugetlbfs", "configfs",
        "fusectl", "autofs",  "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",      "selinuxfs"};
    return std::find(kinds.begin(), kinds.end(), fsType) != kinds.end();
}

PseudoFileSystems::PseudoFileSystems(const MountTable &table)
{
    // makedev rebuilds the dev_t that stat reports as st_dev, so contains compares device numbers
    // directly.
    for (const MountTable::Mount &mount : table.pseudoMounts())
        devices_.push_back(makedev(mount.major, mount.minor));
}

bool PseudoFileSystems::contains(dev_t device) const
{
    return std::find(devices_.begin(), devices_.end(), device) != devices_.end();
}

LinuxMountTable::LinuxMountTable(std::string mountInfoPath, std::string sysRoot)
    : mountInfoPath_(std::move(mountInfoPath)), sysRoot_(std::move(sysRoot))
{
}

std::vector<MountTable::Mount> LinuxMountTable::mounts() const
{
    return read(false);
}

std::vector<MountTable::Mount> LinuxMountTable::pseudoMounts() const
{
    return read(true);
}

std::vector<MountTable::Mount> LinuxMountTable::read(bool pseudo) const
{
    std::vector<Mount> found;
    std::ifstream in(mountInfoPath_);
    for (std::string line; std::getline(in, line);) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        Mount mount;
        std::string parent, device, root, point, options, field;
        // A line without the six leading fields is skipped rather than failing the whole read.
        if (!(fields >> mount.id >> parent >> device >> root >> point >> options))
            continue;
        // The optional fields vary in number, so they are consumed up to the lone "-" separator; a
        // line with no separator is dropped below.
        while (fields >> field && field != "-") {
        }
        if (field != "-" || !(fields >> mount.fsType >> mount.source))
            continue;
        // The device field is "major:minor", e.g. "8:1" gives major 8, minor 1; a line with
        // anything else there is skipped.
        if (std::sscanf(device.c_str(), "%u:%u", &mount.major, &mount.minor) != 2)
            continue;
        // With `pseudo` only pseudo types are kept; without it every kernel type, pseudo or
        // tmpfs-like, is dropped.
        if (pseudo ? !isPseudoFileSystem(mount.fsType) : isKernelFileSystem(mount.fsType))
            continue;
        // Super options may be absent at the end of a line; the field then stays empty.
        fields >> mount.superOptions;
        // `root` takes the mount point field, not mountinfo's own root field, as Mount::root means
        // where it is mounted.
        mount.root = unescape(point);
        mount.source = unescape(mount.source);
        mount.superOptions = unescape(mount.superOptions);
        found.push_back(std::move(mount));
    }
    return found;
}

bool LinuxMountTable::space(const std::string &root, Space &space) const
{
    struct statvfs st {};
    if (statvfs(root.c_str(), &st) != 0)
        return false;
    // Sizes are in f_frsize units; free uses f_bavail, the blocks an unprivileged user may still
    // take, not f_bfree.
    space.total = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
    space.free = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    // The guard keeps the count from wrapping where a file system reports more free inodes than
    // total ones, giving 0 instead.
    space.entries = st.f_files >= st.f_ffree ? static_cast<uint64_t>(st.f_files - st.f_ffree) : 0;
    return true;
}

MountTable::Disk LinuxMountTable::disk(unsigned major, unsigned minor) const
{
    Disk disk;
    std::error_code error;
    // canonical resolves the major:minor link into the device's real sysfs folder, whose path
    // shows the bus it sits on.
    fs::path device =
        fs::canonical(sysRoot_ + "/dev/block/" + std::to_string(major) + ':' + std::to_string(minor), error);
    if (error)
        return disk;
    // A partition's folder lies inside its disk's, and the removable and type files belong to the
    // disk, so the walk steps up.
    if (fs::exists(device / "partition", error))
        device = device.parent_path();
    disk.known = true;
    disk.removable = firstLine(device / "removable") == "1";
    disk.optical = device.filename().string().rfind("sr", 0) == 0 || firstLine(device / "device/type") == "5";
    const std::string where = device.string();
    // The bus is read from the resolved path: a path through a /usb folder marks the disk as on an
    // external bus.
    disk.externalBus = where.find("/usb") != std::string::npos || where.find("/firewire") != std::string::npos
                       || where.find("/ieee1394") != std::string::npos
                       || where.find("/thunderbolt") != std::string::npos;
    return disk;
}

} // namespace platform

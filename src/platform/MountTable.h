#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// The mounted file systems and what the volume list needs to know about each one's disk.
class MountTable {
public:
    struct Mount {
        int id = 0;
        unsigned major = 0;
        unsigned minor = 0;
        std::string root; // where it is mounted
        std::string fsType;
        std::string source;
        std::string superOptions; // the file system's own ("lowerdir=...,upperdir=..." of overlay)
    };
    struct Space {
        uint64_t total = 0;
        uint64_t free = 0;    // what the user may use
        uint64_t entries = 0; // files and folders on it; 0 where the file system does not say
    };
    // The whole disk under a block device.
    struct Disk {
        bool known = false;
        bool removable = false;
        bool optical = false;
        bool externalBus = false; // USB, FireWire, Thunderbolt
    };

    virtual ~MountTable() = default;
    // In mount order; file systems of the kernel's own (proc, sysfs, cgroup, tmpfs ...) left out.
    virtual std::vector<Mount> mounts() const = 0;
    virtual bool space(const std::string &root, Space &space) const = 0;
    virtual Disk disk(unsigned major, unsigned minor) const = 0;
    // The pseudo file systems mounted now (see PseudoFileSystems), in mount order.
    virtual std::vector<Mount> pseudoMounts() const = 0;

    static bool isNetworkFileSystem(const std::string &fsType);
    // Paths in mountinfo, fstab and swaps write blanks, tabs, newlines and backslashes as \ooo.
    static std::string unescape(const std::string &field);
    // File systems of the kernel's own that hold no user data and whose files can block or
    // change the machine when read: /proc, /sys, /dev, cgroups and the like. tmpfs is not one:
    // it holds users' files.
    static bool isPseudoFileSystem(const std::string &fsType);
};

// The one answer to "does this folder lie on a pseudo file system", by the device of the
// folder, from a snapshot of the mount table taken when a walk starts. No walk enters one.
class PseudoFileSystems {
public:
    PseudoFileSystems() = default;
    explicit PseudoFileSystems(const MountTable &table);

    bool contains(dev_t device) const;

private:
    std::vector<dev_t> devices_;
};

// /proc/self/mountinfo, statvfs and the block devices of sysfs; both files are injectable.
class LinuxMountTable : public MountTable {
public:
    explicit LinuxMountTable(std::string mountInfoPath = "/proc/self/mountinfo", std::string sysRoot = "/sys");

    std::vector<Mount> mounts() const override;
    bool space(const std::string &root, Space &space) const override;
    Disk disk(unsigned major, unsigned minor) const override;
    std::vector<Mount> pseudoMounts() const override;

private:
    std::vector<Mount> read(bool pseudo) const;

    std::string mountInfoPath_;
    std::string sysRoot_;
};

} // namespace platform

#pragma once

#include <functional>
#include <string>

namespace platform {
class MountTable;
}

// What file system holds a path, as the File Shredder needs to know it: overwriting in place
// does not reach the data of some file systems, so the page refuses them.
class VolumeFormat {
public:
    // The file-system type on a block device ("ntfs"), empty when unknown.
    using DeviceProbe = std::function<std::string(const std::string &device)>;

    // The type of the mount that holds `path` (its nearest mount point in the mount table).
    // A FUSE block mount says only "fuseblk": the device itself is asked.
    static std::string typeOf(const std::string &path, const platform::MountTable &mounts,
                              const DeviceProbe &probe = lsblk);
    static bool isNTFS(const std::string &path, const platform::MountTable &mounts, const DeviceProbe &probe = lsblk);

    // `lsblk -no FSTYPE -- device`, with a time limit.
    static std::string lsblk(const std::string &device);
};

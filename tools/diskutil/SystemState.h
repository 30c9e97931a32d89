#pragma once

#include "BlockDevice.h"
#include "Host.h"

#include <QString>

#include <string>
#include <vector>

namespace diskutil {

class ToolRunner;

// One reading of the machine's block devices, mounts, swap and fstab, with the lookups the
// verbs need. Loaded once per run of the tool.
class SystemState {
public:
    using Mount = platform::MountTable::Mount;

    // False, with a message, when lsblk cannot be run or read.
    static bool load(const Host &host, const ToolRunner &tools, SystemState &state, QString &error);

    const std::vector<BlockDevice> &devices() const { return devices_; }
    // The mounts of a device in mount order (bind mounts included).
    std::vector<Mount> mountsOf(const BlockDevice &device) const;
    bool swapInUse(const BlockDevice &device) const;
    // The fstab line naming this device, or empty.
    std::string fstabEntry(const BlockDevice &device) const;
    // The top-level device a device lies on (itself for a whole disk).
    const BlockDevice &wholeDisk(const BlockDevice &device) const;

    // A device given on the command line: a node under /dev (never through a link), a
    // volume's mount point, a kernel or mapper name, or a file-system or partition UUID.
    // nullptr with a message when it is none of these or lsblk does not list it.
    const BlockDevice *resolve(const std::string &argument, const Host &host, QString &error) const;

private:
    struct Entry {
        const BlockDevice *device;
        const BlockDevice *top;
    };
    void index(const BlockDevice &device, const BlockDevice &top);
    void typeFromMounts(BlockDevice &device) const;
    const BlockDevice *byKernelName(const std::string &kname) const;
    // A path such as /dev/sda2, /dev/mapper/vg-root or /dev/vg/root.
    const BlockDevice *byDevicePath(const std::string &path) const;
    // A source as fstab writes it: a path or UUID=, LABEL=, PARTUUID=, PARTLABEL=.
    const BlockDevice *bySource(const std::string &source) const;

    std::vector<BlockDevice> devices_;
    std::vector<Entry> entries_; // every device once per place in the tree, depth first
    std::vector<Mount> mounts_;
    std::vector<std::string> swaps_;
    std::vector<std::pair<std::string, std::string>> fstab_; // source, whole line
};

} // namespace diskutil

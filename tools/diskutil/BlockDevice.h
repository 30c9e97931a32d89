#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace diskutil {

// One block device as lsblk describes it, with the devices built on it (partitions,
// encrypted and logical volumes) as children.
struct BlockDevice {
    std::string name;  // device-mapper devices carry their mapper name here
    std::string kname; // /dev/<kname> is the node
    std::string type;  // disk, part, loop, rom, crypt, lvm, raid1 ...
    unsigned major = 0;
    unsigned minor = 0;
    uint64_t size = 0;
    std::string fsType;
    std::string fsVersion;
    std::string label;
    std::string uuid;
    std::string partUuid;
    std::string partLabel;
    std::string partType;
    std::string partTypeName;
    std::string ptType; // partition table of a whole disk
    std::string transport;
    bool removable = false;
    bool hotplug = false;
    bool readOnly = false;
    std::vector<BlockDevice> children;

    std::string node() const { return "/dev/" + kname; }
    bool hasFileSystem() const { return !fsType.empty(); }

    // Reads `blkid -p -o export` output into the fields lsblk left empty.
    void applyProbe(const QByteArray &exportOutput);
};

// The columns parseLsblk reads, for lsblk's -o: all of them (-O) costs lsblk a look at every
// mount's free space and every disk's model and serial that nothing here shows.
QString lsblkColumns();

// The top-level devices of `lsblk -J -b -o <lsblkColumns()>`; false when the text is not
// lsblk's JSON.
bool parseLsblk(const QByteArray &json, std::vector<BlockDevice> &devices);

} // namespace diskutil

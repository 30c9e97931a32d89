/*
 * Builds the list of mounted volumes from the platform mount table. Each mount whose space can be
 * read and whose total is non-zero becomes one record. A record holds raw and formatted sizes, a
 * display name, a kind and an eject flag. The constructor fills the list once, and allDiskVolums
 * clears and rebuilds it on every call, so the returned reference changes with the next call.
 */
#include "Public/ZKDiskVolums.h"

#include "Public/CommUti.h"
#include "platform/Services.h"

using platform::MountTable;

ZKDiskVolums::ZKDiskVolums()
{
    volumesArr_.reserve(10);
    enumVolumesInfo();
}

const std::vector<ZKVolumDetail> &ZKDiskVolums::allDiskVolums()
{
    volumesArr_.clear();
    enumVolumesInfo();
    return volumesArr_;
}

uint64_t ZKDiskVolums::getVolumeType(const MountTable::Mount &mount, const MountTable::Disk &disk)
{
    // Order decides the kind: a network mount is Network whatever its disk flags, and optical wins
    // over an external bus, which wins over removable.
    if (MountTable::isNetworkFileSystem(mount.fsType))
        return ZKVolumDetail::Network;
    if (disk.optical)
        return ZKVolumDetail::CDorDVD;
    if (disk.externalBus)
        return ZKVolumDetail::ExternalBus;
    if (disk.removable)
        return ZKVolumDetail::Removable;
    return ZKVolumDetail::Local;
}

bool ZKDiskVolums::getVolEjectFlag(const MountTable::Mount &mount, const MountTable::Disk &disk)
{
    // True for every case that getVolumeType does not classify as Local.
    return MountTable::isNetworkFileSystem(mount.fsType) || disk.externalBus || disk.removable || disk.optical;
}

void ZKDiskVolums::enumVolumesInfo()
{
    const MountTable &table = *platform::services().mounts;
    for (const MountTable::Mount &mount : table.mounts()) {
        MountTable::Space space;
        // Mounts whose space cannot be read or whose total is zero are left out.
        if (!table.space(mount.root, space) || space.total == 0)
            continue;
        const MountTable::Disk disk = table.disk(mount.major, mount.minor);
        ZKVolumDetail volume;
        volume.volRefNumber = mount.id;
        volume.nTotalSize = space.total;
        volume.nFreeSize = space.free;
        volume.totalSpace = CommUti::convertVolSpace(space.total);
        volume.freeSpace = CommUti::convertVolSpace(space.free);
        volume.volRootDir = mount.root;
        volume.bIsDefaultVol = mount.root == "/";
        const size_t slash = mount.root.find_last_of('/');
        // The name is the last path component, so '/media/usb' gives 'usb'; the root mount keeps
        // '/' as its name.
        volume.volumeName = QString::fromStdString(volume.bIsDefaultVol ? mount.root : mount.root.substr(slash + 1));
        volume.volType = getVolumeType(mount, disk);
        volume.bCanEject = getVolEjectFlag(mount, disk);
        volumesArr_.push_back(std::move(volume));
    }
}

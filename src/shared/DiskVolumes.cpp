/*
 * Lists the mounted volumes with their sizes, kind and whether they can be ejected, read from the
 * platform mount table. The constructor fills the list once and allDiskVolumes clears and refills
 * it; both go through enumVolumesInfo, which appends one VolumeDetail per mount. getVolumeType and
 * getVolEjectFlag classify each mount from its file system type and the disk flags beneath it.
 */
#include "shared/DiskVolumes.h"

#include "platform/Services.h"
#include "shared/SizeText.h"

using platform::MountTable;

DiskVolumes::DiskVolumes()
{
    // Only a capacity hint: more than ten volumes still fit.
    volumes_.reserve(10);
    enumVolumesInfo();
}

const std::vector<VolumeDetail> &DiskVolumes::allDiskVolumes()
{
    // enumVolumesInfo appends, so without the clear each call would add every volume a second
    // time.
    volumes_.clear();
    enumVolumesInfo();
    return volumes_;
}

uint64_t DiskVolumes::getVolumeType(const MountTable::Mount &mount, const MountTable::Disk &disk)
{
    // The order decides overlapping flags: a network file system wins over everything, and an
    // optical disk on an external bus counts as CDorDVD.
    if (MountTable::isNetworkFileSystem(mount.fsType))
        return VolumeDetail::Network;
    if (disk.optical)
        return VolumeDetail::CDorDVD;
    if (disk.externalBus)
        return VolumeDetail::ExternalBus;
    if (disk.removable)
        return VolumeDetail::Removable;
    return VolumeDetail::Local;
}

bool DiskVolumes::getVolEjectFlag(const MountTable::Mount &mount, const MountTable::Disk &disk)
{
    // True exactly when getVolumeType would not answer Local.
    return MountTable::isNetworkFileSystem(mount.fsType) || disk.externalBus || disk.removable || disk.optical;
}

void DiskVolumes::enumVolumesInfo()
{
    const MountTable &table = *platform::services().mounts;
    for (const MountTable::Mount &mount : table.mounts()) {
        MountTable::Space space;
        // A mount whose space cannot be read, or which reports a total of zero, is left out.
        if (!table.space(mount.root, space) || space.total == 0)
            continue;
        const MountTable::Disk disk = table.disk(mount.major, mount.minor);
        VolumeDetail volume;
        volume.volRefNumber = mount.id;
        volume.nTotalSize = space.total;
        volume.nFreeSize = space.free;
        volume.totalSpace = SizeText::format(space.total);
        volume.freeSpace = SizeText::format(space.free);
        volume.volRootDir = mount.root;
        volume.bIsDefaultVol = mount.root == "/";
        // The name is the last path part, e.g. "/media/usb" gives "usb"; a root without a slash
        // gives npos + 1 = 0, so the whole root.
        const size_t slash = mount.root.find_last_of('/');
        volume.volumeName = QString::fromStdString(volume.bIsDefaultVol ? mount.root : mount.root.substr(slash + 1));
        volume.volType = getVolumeType(mount, disk);
        volume.canEject = getVolEjectFlag(mount, disk);
        volumes_.push_back(std::move(volume));
    }
}

/*
 * Reads back the dictionary that makeVolumeInfo builds, turning the device node and mount point
 * into std::string and the FreeSpace text into a number; missing keys give empty strings, 0 or
 * false.
 */
#include "disks/VolumeRecord.h"

VolumeRecord VolumeRecord::fromVolumeInfo(const QVariantMap &info)
{
    VolumeRecord volume;
    volume.volumeName = info.value(QStringLiteral("volumeName")).toString();
    volume.volumePath = info.value(QStringLiteral("volumePath")).toString();
    volume.volRootDir = info.value(QStringLiteral("DeviceNode")).toString().toStdString();
    volume.diskUUID = info.value(QStringLiteral("DiskUUID")).toString();
    volume.volumeMountPoint = info.value(QStringLiteral("MountPoint")).toString().toStdString();
    volume.diskType = info.value(QStringLiteral("FilesystemName")).toString();
    volume.volumeTotalSize = info.value(QStringLiteral("volumeTotalSize")).toString();
    volume.volumeFreeSize = info.value(QStringLiteral("volumeFreeSize")).toString();
    volume.volumeFreeSizeNum = info.value(QStringLiteral("FreeSpace")).toString().toLongLong();
    volume.canEject = info.value(QStringLiteral("Ejectable")).toBool();
    return volume;
}

bool VolumeRecord::isVolumeMounted() const
{
    // Example: no mount point and 0 free bytes is unmounted; free bytes on "APFS" is still
    // unmounted; free bytes on "ExFAT" counts as mounted. The comparison is exact, so
    // "Case-sensitive APFS" counts as another file system.
    return !volumeMountPoint.empty() || (volumeFreeSizeNum != 0 && diskType != QLatin1String("APFS"));
}

bool VolumeRecord::sameVolume(const VolumeRecord &other) const
{
    // The same volume means the same device identifier and the same UUID; names and sizes are
    // ignored.
    return volumePath == other.volumePath && diskUUID == other.diskUUID;
}

#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <string>

// One volume row of the Disk Manager: what the enumeration said about it. Device node and
// mount point are handed to tools and opened, so they stay bytes.
struct VolumeRecord {
    QString volumeName;
    QString volumePath;     // device identifier ("sdb1")
    std::string volRootDir; // device node ("/dev/sdb1")
    QString diskUUID;
    std::string volumeMountPoint;
    QString diskType; // file-system name
    QString volumeTotalSize;
    QString volumeFreeSize;
    int64_t volumeFreeSizeNum = 0;
    bool canEject = false;

    // From a volume dictionary of VolumeManager::makeVolumeInfo.
    static VolumeRecord fromVolumeInfo(const QVariantMap &info);

    // Mounted: it has a mount point, or free bytes on a file system other than "APFS".
    bool isVolumeMounted() const;
    bool sameVolume(const VolumeRecord &other) const;
};

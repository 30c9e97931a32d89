/*
 * Builds the property maps the Disk Manager reads from the block-device tree held by SystemState.
 * info describes one device: its identifier and node, a content string, the bus of its whole disk,
 * its size, its preferred mount point with free space from the host's mount table, and its file
 * system name and label when it has one. list walks the disks SystemState returns, skipping
 * memory-backed ones. It gathers each volume below a disk once through collectVolumes and nests
 * their info maps under "Partitions".
 */
#include "VolumeDescription.h"

#include <QVariantList>

#include <map>
#include <set>

namespace diskutil {

namespace {

// The GPT partition-type GUID of an EFI system partition, compared case-insensitively with the
// partition's type.
const std::string espGpt = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";

// For a whole disk, names its partition table: "gpt" and "dos" get the Disk Manager's names, and
// any other table type passes through. For a partition, gives "EFI" for the EFI type of either
// table scheme, else the type's name, falling back to the raw type.
QString content(const BlockDevice &device, bool wholeDisk)
{
    if (wholeDisk) {
        // A disk without partitions is described by its own file system, if it has one.
        if (device.children.empty())
            return {};
        if (device.ptType == "gpt")
            return QStringLiteral("GUID_partition_scheme");
        if (device.ptType == "dos")
            return QStringLiteral("FDisk_partition_scheme");
        return QString::fromStdString(device.ptType);
    }
    // Any other device below a disk gets an empty string, which putText then leaves out.
    if (device.type != "part")
        return {};
    if (QString::fromStdString(device.partType).compare(QString::fromStdString(espGpt), Qt::CaseInsensitive) == 0
        || device.partType == "0xef")
        return QStringLiteral("EFI");
    return QString::fromStdString(device.partTypeName.empty() ? device.partType : device.partTypeName);
}

// A loop device counts as a disk image; an unknown transport yields an empty string, so info omits
// BusProtocol.
QString busProtocol(const BlockDevice &disk)
{
    if (disk.type == "loop")
        return QStringLiteral("Disk Image");
    static const std::map<std::string, QString> names = {
        {"usb", QStringLiteral("USB")},           {"sata", QStringLiteral("SATA")},
        {"ata", QStringLiteral("ATA")},           {"nvme", QStringLiteral("PCI-Express")},
        {"sas", QStringLiteral("SAS")},           {"mmc", QStringLiteral("Secure Digital")},
        {"ieee1394", QStringLiteral("FireWire")}, {"iscsi", QStringLiteral("iSCSI")},
        {"fc", QStringLiteral("Fibre Channel")}};
    const auto found = names.find(disk.transport);
    return found == names.end() ? QString() : found->second;
}

// Omits the key rather than storing an empty string.
void putText(QVariantMap &map, const char *key, const QString &value)
{
    if (!value.isEmpty())
        map.insert(QLatin1String(key), value);
}

// Memory-backed devices (compressed swap, RAM disks) are no storage to manage.
bool isMemoryDevice(const BlockDevice &device)
{
    // rfind(prefix, 0) == 0 is a starts-with test, so any kernel name beginning with "ram" or
    // "zram" is skipped.
    return device.kname.rfind("zram", 0) == 0 || device.kname.rfind("ram", 0) == 0;
}

// Depth first, each device before its children. The seen set, keyed by kernel name, keeps a device
// reached along two paths from being listed twice, though its subtree is walked again.
void collectVolumes(const BlockDevice &device, std::set<std::string> &seen, std::vector<const BlockDevice *> &volumes)
{
    for (const BlockDevice &child : device.children) {
        if (seen.insert(child.kname).second)
            volumes.push_back(&child);
        collectVolumes(child, seen, volumes);
    }
}

} // namespace

QString VolumeDescription::fileSystemName(const BlockDevice &device)
{
    // A vfat version such as "FAT32" gives "MS-DOS FAT32"; a version without the FAT prefix gives
    // plain "MS-DOS".
    if (device.fsType == "vfat")
        return device.fsVersion.rfind("FAT", 0) == 0
                   ? QStringLiteral("MS-DOS ") + QString::fromStdString(device.fsVersion)
                   : QStringLiteral("MS-DOS");
    static const std::map<std::string, QString> names = {{"exfat", QStringLiteral("ExFAT")},
                                                         {"ntfs", QStringLiteral("NTFS")},
                                                         {"hfsplus", QStringLiteral("Journaled HFS+")},
                                                         {"hfs", QStringLiteral("HFS")},
                                                         {"apfs", QStringLiteral("APFS")},
                                                         {"iso9660", QStringLiteral("ISO 9660")},
                                                         {"udf", QStringLiteral("UDF")}};
    const auto found = names.find(device.fsType);
    // Unknown types pass through as given, so an empty fsType yields an empty name.
    return found == names.end() ? QString::fromStdString(device.fsType) : found->second;
}

std::string VolumeDescription::mountPoint(const BlockDevice &device) const
{
    // Takes the first mount under the host's media roots, else the first mount listed, else empty.
    const std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
    for (const SystemState::Mount &mount : mounts) {
        if (host_.insideMediaRoots(mount.root))
            return mount.root;
    }
    return mounts.empty() ? std::string() : mounts.front().root;
}

QVariantMap VolumeDescription::info(const BlockDevice &device) const
{
    const BlockDevice &disk = state_.wholeDisk(device);
    QVariantMap map;
    map.insert(QStringLiteral("DeviceIdentifier"), QString::fromStdString(device.kname));
    map.insert(QStringLiteral("DeviceNode"), QString::fromStdString(device.node()));
    // Comparing addresses tells whether the device is its own whole disk, which picks the
    // partition-table branch of content.
    putText(map, "Content", content(device, &disk == &device));
    putText(map, "BusProtocol", busProtocol(disk));
    // Judged on the whole disk, so every partition of a removable disk reports it too.
    map.insert(QStringLiteral("Ejectable"), disk.removable || disk.hotplug || disk.type == "rom");
    map.insert(QStringLiteral("TotalSize"), static_cast<qint64>(device.size));
    const std::string point = mountPoint(device);
    map.insert(QStringLiteral("MountPoint"), QString::fromStdString(point));
    platform::MountTable::Space space;
    // Measured only for a mounted device whose space lookup succeeds; otherwise FreeSpace is 0
    // rather than absent.
    const bool measured = !point.empty() && host_.mounts->space(point, space);
    map.insert(QStringLiteral("FreeSpace"), static_cast<qint64>(measured ? space.free : 0));
    // Falls back to the partition UUID when the file system has none.
    putText(map, "DiskUUID", QString::fromStdString(device.uuid.empty() ? device.partUuid : device.uuid));
    if (device.hasFileSystem()) {
        map.insert(QStringLiteral("FilesystemName"), fileSystemName(device));
        // An unlabelled volume (the usual root and /home) has no name rather than an empty one,
        // so the Disk Manager lists it as "Untitled" instead of taking it for a nameless
        // system volume.
        putText(map, "VolumeName", QString::fromStdString(device.label));
        putText(map, "DAVolumeName", QString::fromStdString(device.label));
    }
    return map;
}

QVariantMap VolumeDescription::list() const
{
    QVariantList disks;
    for (const BlockDevice &disk : state_.devices()) {
        if (isMemoryDevice(disk))
            continue;
        QVariantMap entry = info(disk);
        std::set<std::string> seen;
        std::vector<const BlockDevice *> volumes;
        collectVolumes(disk, seen, volumes);
        QVariantList partitions;
        for (const BlockDevice *volume : volumes)
            partitions.append(info(*volume));
        // A disk with no volumes below it gets no Partitions key.
        if (!partitions.isEmpty())
            entry.insert(QStringLiteral("Partitions"), partitions);
        disks.append(entry);
    }
    return {{QStringLiteral("AllDisksAndPartitions"), disks}};
}

} // namespace diskutil

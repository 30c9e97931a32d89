/*
 * Enumerates volumes by running the disk utility: one "list -plist" run, then "info -plist" for
 * each self-describing disk and for each partition the listing test keeps, with those info runs
 * handed to parallelFor. The answers are then walked in listing order. listingDrop and
 * partitionDrop decide whether a partition is shown, and the first test that matches wins.
 * makeVolumeInfo reshapes each kept info dictionary into the keys VolumeRecord::fromVolumeInfo
 * reads. An atomic start time shared across the process refuses any enumeration within a second of
 * the last start; changeIValue clears it.
 */
#include "disks/VolumeManager.h"

#include "disks/DiskUtilRunner.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <atomic>
#include <limits>
#include <vector>

namespace {

// The minimum qint64 marks "no enumeration yet", so the first call is never refused, whatever the
// clock reads.
constexpr qint64 never = std::numeric_limits<qint64>::min();
// A namespace-scope atomic, so the spacing holds across all VolumeManager instances and threads.
std::atomic<qint64> lastStart{never};

// Exact text equality; a missing entry equals nothing.
bool is(const QVariantMap &map, const char *key, const char *value)
{
    const auto found = map.constFind(QLatin1String(key));
    return found != map.constEnd() && found->toString() == QLatin1String(value);
}

bool isAnyOf(const QVariantMap &map, const char *key, std::initializer_list<const char *> values)
{
    for (const char *value : values) {
        if (is(map, key, value))
            return true;
    }
    return false;
}

QString text(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

// A missing or non-numeric entry gives 0.
uint64_t number(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toULongLong();
}

bool yes(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toBool();
}

QVariantMap fromOutput(const QStringList &arguments)
{
    const DiskUtilRunner::Result result = DiskUtilRunner::run(arguments, DiskUtilRunner::queryLimit);
    // A failed run is logged under its first argument, and whatever output it left is still
    // parsed.
    if (!result.ok())
        platform::log(QStringLiteral("diskutil %1: %2").arg(arguments.front(), result.failure()));
    return platform::PropertyList::fromData(result.out).toMap();
}

} // namespace

// Example: 999 gives "999 byte", 1500 gives "1.50 KB" and 1,234,567,890 gives "1.23 GB"; the float
// keeps only about seven significant digits.
QString convertSize2String(unsigned long long size)
{
    if (size < 1000)
        return QString::asprintf("%llu byte", size);
    const float count = float(size);
    if (size < 1000000)
        return QString::asprintf("%0.2f KB", double(count / 1000.0f));
    if (size < 1000000000)
        return QString::asprintf("%0.2f MB", double(count / 1000000.0f));
    return QString::asprintf("%0.2f GB", double(count / 1000000000.0f));
}

void VolumeManager::changeIValue()
{
    lastStart = never;
}

QVariantMap VolumeManager::diskInfo(const QString &identifier) const
{
    // An empty identifier gives an empty map without running the utility.
    if (identifier.isEmpty())
        return {};
    return fromOutput({QStringLiteral("info"), QStringLiteral("-plist"), QStringLiteral("/dev/") + identifier});
}

QVariantMap VolumeManager::makeVolumeInfo(const QVariantMap &info)
{
    uint64_t freeBytes = number(info, "FreeSpace");
    // Free space that is 0 or missing falls back to the APFS container's free space.
    if (freeBytes == 0)
        freeBytes = number(info, "APFSContainerFree");
    const uint64_t total = number(info, "TotalSize");
    QString name = text(info, "VolumeName");
    // An empty or missing name is shown as "Untitled", so later name tests never see an empty
    // name.
    if (name.isEmpty())
        name = QStringLiteral("Untitled");

    QVariantMap volume;
    // FreeSpace is stored as a decimal string; fromVolumeInfo parses it back with toLongLong.
    volume.insert(QStringLiteral("FreeSpace"), QString::number(freeBytes));
    volume.insert(QStringLiteral("volumeName"), name);
    volume.insert(QStringLiteral("volumeTotalSize"), convertSize2String(total));
    volume.insert(QStringLiteral("volumeFreeSize"), convertSize2String(freeBytes));
    // Only keys that are present are copied, so an absent key stays absent instead of becoming an
    // empty value; DeviceIdentifier is stored as volumePath.
    const auto copy = [&](const char *from, const char *to) {
        const auto found = info.constFind(QLatin1String(from));
        if (found != info.constEnd())
            volume.insert(QLatin1String(to), *found);
    };
    copy("DeviceIdentifier", "volumePath");
    copy("Ejectable", "Ejectable");
    copy("FilesystemName", "FilesystemName");
    copy("DeviceNode", "DeviceNode");
    copy("MountPoint", "MountPoint");
    copy("DiskUUID", "DiskUUID");
    return volume;
}

VolumeManager::Drop VolumeManager::listingDrop(const QVariantMap &p)
{
    // These tests use only the listing entry, so enumDiskVolumesInfo can apply them before
    // spending an info run.
    if (isAnyOf(p, "Content", {"Apple_Boot", "EFI", "Apple_CoreStorage", "Apple_APFS"}))
        return Drop::BootContent;
    if (is(p, "FilesystemName", "Case-sensitive APFS"))
        return Drop::CaseSensitiveApfs;
    if (is(p, "MountPoint", "/System/Volumes/Update/mnt1"))
        return Drop::UpdateMount;
    if (is(p, "MountPoint", "/System/Volumes/Data"))
        return Drop::DataMount;
    return Drop::None;
}

VolumeManager::Drop VolumeManager::partitionDrop(const QVariantMap &p, const QVariantMap &i, DiskIds &ids,
                                                 QVariantMap &volume)
{
    // The listing test runs again here, so partitionDrop alone gives the full verdict for a
    // partition.
    if (const Drop drop = listingDrop(p); drop != Drop::None)
        return drop;
    // An empty info means the info run gave nothing readable, or was never asked because the
    // listing test dropped the partition.
    if (i.isEmpty())
        return Drop::NoInfo;
    const bool ejectable = yes(i, "Ejectable");
    const bool mounted = !text(i, "MountPoint").isEmpty();
    const uint64_t total = number(i, "TotalSize");
    if (is(i, "BusProtocol", "Disk Image"))
        return Drop::DiskImage;
    if (isAnyOf(i, "Content", {"Apple_Boot", "EFI", "Apple_CoreStorage"}))
        return Drop::InfoBootContent;
    // An unmounted partition is dropped only on a fixed disk; an ejectable one stays even when
    // unmounted.
    if (!mounted && !ejectable)
        return Drop::NotMountedFixed;
    // Needs the VolumeName key to be present and empty; a missing key does not trigger this test.
    if (i.contains(QStringLiteral("VolumeName")) && text(i, "VolumeName").isEmpty() && total != 0 && !ejectable)
        return Drop::NamelessFixed;
    if (is(i, "FilesystemName", "Case-sensitive APFS"))
        return Drop::InfoCaseSensitiveApfs;
    if (is(i, "MountPoint", "/System/Volumes/Update/mnt1"))
        return Drop::InfoUpdateMnt1;
    if (is(i, "MountPoint", "/System/Volumes/Update") && !ejectable)
        return Drop::InfoUpdate;
    if (is(i, "MountPoint", "/System/Volumes/Data"))
        return Drop::InfoDataMount;
    if (is(i, "MountPoint", "/System/Volumes/VM"))
        return Drop::InfoVMMount;
    // A total of 0 (missing or unreadable) passes; only 1 to 29,999,999 bytes is dropped.
    if (total >= 1 && total <= 29'999'999)
        return Drop::TooSmall;

    // The dictionary is built only after every cheap test has passed, and the name tests below
    // read its already-defaulted name.
    volume = makeVolumeInfo(i);
    const QString name = volume.value(QStringLiteral("volumeName")).toString();
    if ((name == QLatin1String("iSCPreboot") || name == QLatin1String("xART") || name == QLatin1String("Hardware"))
        && !ejectable)
        return Drop::SupportVolume;
    // An unmounted Preboot, Recovery or VM volume is dropped. A mounted one is dropped when it is
    // the disk's own Recovery or Preboot volume. A mounted VM volume gets past this block.
    if (name == QLatin1String("Preboot") || name == QLatin1String("Recovery") || name == QLatin1String("VM")) {
        if (!mounted)
            return Drop::SystemHelper;
        // The first mounted Preboot, Recovery or VM volume on a disk supplies the recovery and
        // booter identifiers; later volumes on that disk are compared against them.
        if (!ids.taken) {
            ids = {true, text(i, "RecoveryDeviceIdentifier"), text(i, "BooterDeviceIdentifier")};
        }
        const auto identifier = p.constFind(QStringLiteral("DeviceIdentifier"));
        const bool hasIdentifier = identifier != p.constEnd();
        if (hasIdentifier && name == QLatin1String("Recovery") && identifier->toString() == ids.recovery)
            return Drop::SystemHelper;
        if (hasIdentifier && name == QLatin1String("Preboot") && identifier->toString() == ids.booter)
            return Drop::SystemHelper;
    }
    // The last test is on the disk-arbitration name, which can differ from the volume name tested
    // above.
    if (isAnyOf(i, "DAVolumeName", {"iSCPreboot", "VM", "Recovery", "Update", "EFI"}))
        return Drop::DiskArbitrationName;
    return Drop::None;
}

std::optional<QVariantList> VolumeManager::enumDiskVolumesInfo()
{
    // Compare-and-swap loop: when the exchange fails because another thread stored a start, `last`
    // is reloaded and the one-second test runs again, so of callers racing inside the window only
    // one proceeds. Example: last start 5000 ms and now 5600 ms is refused; now 6000 ms goes
    // ahead, because 1000 is not less than 1000.
    const qint64 now = clock_->now();
    qint64 last = lastStart.load();
    do {
        if (last != never && now - last < reentryMilliseconds)
            return std::nullopt;
    } while (!lastStart.compare_exchange_weak(last, now));

    const DiskUtilRunner::Result listed =
        DiskUtilRunner::run({QStringLiteral("list"), QStringLiteral("-plist")}, DiskUtilRunner::queryLimit);
    // A failed listing returns an empty list, which is distinct from the nullopt of a refused
    // call.
    if (!listed.ok()) {
        platform::log(QStringLiteral("diskutil list error: ") + listed.failure());
        return QVariantList();
    }
    const QVariantList disks =
        platform::PropertyList::fromData(listed.out).toMap().value(QStringLiteral("AllDisksAndPartitions")).toList();

    // The info runs are what takes time: every one the listing calls for runs side by side,
    // then the disks and their volumes are filtered in order.
    struct Disk {
        QVariantMap self; // the disk's own info, when it is described by itself
        bool describeSelf = false;
        std::vector<QVariantMap> partitions;
        std::vector<QVariantMap> infos;
    };
    // Sized once and never resized, so the map pointers stored in asks stay valid; each infos
    // vector is resized before any pointer into it is taken.
    std::vector<Disk> entries(disks.size());
    std::vector<std::pair<QVariantMap *, QString>> asks; // where an answer goes, and whom to ask
    for (qsizetype d = 0; d < disks.size(); ++d) {
        const QVariantMap disk = disks[d].toMap();
        Disk &entry = entries[d];
        const QVariantList partitionList = disk.value(QStringLiteral("Partitions")).toList();
        // Partitions take precedence; APFSVolumes is used only when the disk lists no partitions.
        QVariantList volumes = partitionList;
        if (volumes.isEmpty())
            volumes = disk.value(QStringLiteral("APFSVolumes")).toList();
        // A disk describes itself when it has no Partitions list and either has APFS volumes or
        // has no Content, for example a whole disk formatted without a partition table.
        entry.describeSelf = partitionList.isEmpty() && (!volumes.isEmpty() || text(disk, "Content").isEmpty());
        for (const QVariant &volume : volumes)
            entry.partitions.push_back(volume.toMap());
        entry.infos.resize(entry.partitions.size());
        if (entry.describeSelf)
            asks.emplace_back(&entry.self, text(disk, "DeviceIdentifier"));
        for (size_t n = 0; n < entry.partitions.size(); ++n) {
            // A partition dropped here gets no info run; its info stays empty, and partitionDrop
            // drops it again with the same listing test.
            if (listingDrop(entry.partitions[n]) == Drop::None)
                asks.emplace_back(&entry.infos[n], text(entry.partitions[n], "DeviceIdentifier"));
        }
    }
    // Each task writes only to its own target map, so the tasks share no written state.
    platform::Dispatch::parallelFor(asks.size(), [&](size_t n) { *asks[n].first = diskInfo(asks[n].second); });

    QVariantList result;
    for (const Disk &entry : entries) {
        // Disk images (on Linux every loop device, snaps' among them) are no disks of the user's
        // own, whether the image is partitioned or not.
        if (entry.describeSelf && entry.self.contains(QStringLiteral("FilesystemName"))
            && !is(entry.self, "BusProtocol", "Disk Image"))
            result.append(makeVolumeInfo(entry.self));
        // Fresh identifiers for each disk, so one disk's recovery and booter volumes never hide
        // another's.
        DiskIds ids;
        for (size_t n = 0; n < entry.partitions.size(); ++n) {
            QVariantMap volume;
            if (partitionDrop(entry.partitions[n], entry.infos[n], ids, volume) == Drop::None)
                result.append(volume);
        }
    }
    return result;
}

/*
 * Turns a VolumeRecord and the name the user typed into disk-utility argument lists. Each action
 * returns a Plan: its runs, in order, and a time limit. mount, eject and rename return an empty
 * Plan when the record lacks the device identifier, UUID or name they need. renameName, eraseName
 * and nameLimit shape the name that is actually sent. check returns one argument list rather than
 * a Plan.
 */
#include "disks/VolumeCommands.h"

#include "disks/DiskUtilRunner.h"

namespace {

const QString fat32 = QStringLiteral("MS-DOS FAT32");

// Only the empty string and a single space count as blank; two spaces or a tab do not.
bool isBlank(const QString &name)
{
    return name.isEmpty() || name == QLatin1String(" ");
}

// Upper-cases first, then keeps the first 11 UTF-16 units: "my usb stick" (12 characters) becomes
// "MY USB STIC".
QString fatName(const QString &name)
{
    return name.toUpper().left(11);
}

} // namespace

// A function-local static, built once on first use; the list order is the order the types are
// offered in.
const QStringList &VolumeCommands::formatTypes()
{
    static const QStringList types{QStringLiteral("ExFAT"), fat32, QStringLiteral("Journaled HFS+")};
    return types;
}

VolumeCommands::Plan VolumeCommands::mount(const VolumeRecord &volume)
{
    // The mount and unmount verbs both act on the device identifier, so without one there is no
    // run.
    if (volume.volumePath.isEmpty())
        return {};
    // isVolumeMounted also counts free bytes, so a non-APFS volume with no mount point but free
    // space is sent "unmount".
    const QString verb = volume.isVolumeMounted() ? QStringLiteral("unmount") : QStringLiteral("mount");
    return {{{verb, volume.volumePath}}, DiskUtilRunner::actionLimit};
}

VolumeCommands::Plan VolumeCommands::eject(const VolumeRecord &volume)
{
    if (volume.diskUUID.isEmpty())
        return {};
    return {{{QStringLiteral("eject"), volume.diskUUID}}, DiskUtilRunner::actionLimit};
}

int VolumeCommands::nameLimit(const QString &fileSystem, bool *inBytes)
{
    struct Limit {
        const char *fileSystem; // as the utility names it, compared without case
        int length;
        bool bytes;
    };
    // What each label tool takes before it cuts or refuses.
    static const Limit limits[] = {{"MS-DOS", 11, false}, {"ExFAT", 15, false}, {"ext2", 16, true},
                                   {"ext3", 16, true},    {"ext4", 16, true},   {"NTFS", 128, false}};
    for (const Limit &limit : limits) {
        // Prefix match, ignoring case, and the first entry that matches wins: "MS-DOS FAT32" and
        // "ms-dos fat16" both get 11 characters.
        if (fileSystem.startsWith(QLatin1String(limit.fileSystem), Qt::CaseInsensitive)) {
            *inBytes = limit.bytes;
            return limit.length;
        }
    }
    *inBytes = false;
    // A file system with no table entry gets no limit, counted in characters.
    return 0;
}

QString VolumeCommands::renameName(const QString &typedName, const QString &fileSystem)
{
    if (isBlank(typedName))
        return {};
    // FAT32 is detected by substring, ignoring case, so "MS-DOS FAT32" is upper-cased and cut to
    // 11 here before the table limit applies.
    QString name = fileSystem.contains(QLatin1String("fat32"), Qt::CaseInsensitive) ? fatName(typedName) : typedName;
    bool inBytes = false;
    const int limit = nameLimit(fileSystem, &inBytes);
    // With no known limit, the name goes out at full length.
    if (limit == 0)
        return name;
    // Limits in characters count UTF-16 units, as those file systems store names.
    const auto tooLong = [&] { return inBytes ? name.toUtf8().size() > limit : name.size() > limit; };
    // Cut between characters, never inside one.
    while (tooLong())
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return name;
}

VolumeCommands::Plan VolumeCommands::rename(const VolumeRecord &volume, const QString &typedName)
{
    // The file system used to shape the name is the record's diskType, as captured.
    const QString name = renameName(typedName, volume.diskType);
    if (name.isEmpty() || volume.diskUUID.isEmpty())
        return {};
    // Rename runs under the erase time limit, not the shorter action limit that mount and eject
    // use.
    return {{{QStringLiteral("rename"), volume.diskUUID, name}}, DiskUtilRunner::eraseLimit};
}

QString VolumeCommands::lockedFormatType(const QString &fileSystem, bool *locked)
{
    // NTFS is locked and offered as FAT32; APFS is locked at its own type; every other type is
    // offered as it is and left unlocked.
    const bool ntfs = fileSystem.contains(QLatin1String("ntfs"), Qt::CaseInsensitive);
    *locked = ntfs || fileSystem.contains(QLatin1String("apfs"), Qt::CaseInsensitive);
    return ntfs ? fat32 : fileSystem;
}

QString VolumeCommands::eraseName(const QString &typedName, const QString &type)
{
    // A blank name becomes "NEW" before any FAT32 shaping.
    const QString name = isBlank(typedName) ? QStringLiteral("NEW") : typedName;
    // Exact comparison with the FAT32 type string, unlike renameName's substring test.
    return type == fat32 ? fatName(name) : name;
}

VolumeCommands::Plan VolumeCommands::erase(const VolumeRecord &volume, const QString &typedName, const QString &type)
{
    const bool ntfs = volume.diskType.contains(QLatin1String("ntfs"), Qt::CaseInsensitive);
    // A non-NTFS APFS volume is erased in two runs: a rename with the typed name as given, then a
    // reformat by device identifier. The chosen type and eraseName play no part.
    if (!ntfs && volume.diskType.contains(QLatin1String("apfs"), Qt::CaseInsensitive)) {
        return {
            {{QStringLiteral("rename"), volume.diskUUID, typedName}, {QStringLiteral("reformat"), volume.volumePath}},
            DiskUtilRunner::eraseLimit};
    }
    // NTFS always goes to FAT32, whatever type was chosen.
    const QString target = ntfs ? fat32 : type;
    QStringList arguments{QStringLiteral("eraseVolume")};
    // The UUID guard is added only when the record has a UUID.
    if (!volume.diskUUID.isEmpty())
        arguments << QStringLiteral("--expect-uuid") << volume.diskUUID;
    // Example: an NTFS volume on /dev/sdb1 with UUID U and typed name "data" gives eraseVolume
    // --expect-uuid U "MS-DOS FAT32" DATA /dev/sdb1.
    arguments << target << eraseName(typedName, target) << QString::fromStdString(volume.volRootDir);
    return {{arguments}, DiskUtilRunner::eraseLimit};
}

QStringList VolumeCommands::check(const VolumeRecord &volume, bool repair, bool unmountFirst)
{
    QStringList arguments{repair ? QStringLiteral("repairvolume") : QStringLiteral("verifyvolume")};
    // --unmount goes only with a verify; a repair never carries it.
    if (!repair && unmountFirst)
        arguments << QStringLiteral("--unmount");
    // A repair always carries the UUID when it is known. A verify carries it only when it unmounts
    // first. A plain verify has no flags at all.
    if ((repair || unmountFirst) && !volume.diskUUID.isEmpty())
        arguments << QStringLiteral("--expect-uuid") << volume.diskUUID;
    // The device node always comes last.
    arguments << QString::fromStdString(volume.volRootDir);
    return arguments;
}

#pragma once

#include "disks/VolumeRecord.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// The disk-utility runs behind each volume action, decided from the volume record captured
// when the user asked (never from whatever row is selected when the run starts).
class VolumeCommands {
public:
    // One action: its runs in order; each must succeed before the next starts.
    struct Plan {
        std::vector<QStringList> runs;
        std::chrono::milliseconds limit{0};
        bool isEmpty() const { return runs.empty(); }
    };

    static const QStringList &formatTypes(); // "ExFAT", "MS-DOS FAT32", "Journaled HFS+"

    // Unmounts a volume that counts as mounted, mounts any other; nothing without a device.
    static Plan mount(const VolumeRecord &volume);
    static Plan eject(const VolumeRecord &volume);
    // Nothing for an empty or single-space name.
    static Plan rename(const VolumeRecord &volume, const QString &typedName);
    // What Rename hands the utility: FAT32 names in upper case, at most 11 characters; any
    // name cut to the longest its file system takes; empty when there is nothing to rename to.
    static QString renameName(const QString &typedName, const QString &fileSystem);
    // The longest volume name a file system takes, in characters (`inBytes`: UTF-8 bytes);
    // 0 when there is no known limit.
    static int nameLimit(const QString &fileSystem, bool *inBytes);

    // The format type the dialog offers for a volume, and whether the user may change it.
    static QString lockedFormatType(const QString &fileSystem, bool *locked);
    // The erase: to the chosen type, an NTFS volume to "MS-DOS FAT32", an APFS volume by a
    // rename and a reformat. The UUID shown in the dialog goes along, so a device that
    // holds another volume by now is refused.
    static Plan erase(const VolumeRecord &volume, const QString &typedName, const QString &type);
    // The new name of an erase: "NEW" for an empty or single-space name; FAT32 names upper
    // case, at most 11 characters.
    static QString eraseName(const QString &typedName, const QString &type);

    // Verify or repair. `unmountFirst` verifies a mounted volume by unmounting it, checking it
    // and mounting it again. Whatever unmounts goes with the volume's UUID, so a device that
    // holds another volume by now is refused.
    static QStringList check(const VolumeRecord &volume, bool repair, bool unmountFirst = false);
};

#pragma once

#include "platform/Clock.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

// Lists the disks and volumes the user is to see, from the disk utility's property lists:
// one "list" run, then one "info" run per volume that needs it. Boot, recovery, system and
// support volumes, containers, disk images and very small partitions are left out. Runs on
// a worker; the utility's output is read from its pipe.
class VolumeManager {
public:
    // The clock spaces enumerations apart.
    explicit VolumeManager(std::shared_ptr<platform::Clock> clock) : clock_(std::move(clock)) {}

    // Why a partition is left out, in the order the tests run; None when it is listed.
    enum class Drop {
        None,
        BootContent, // the listing's "Content" is a boot, EFI or container partition
        CaseSensitiveApfs,
        UpdateMount,
        DataMount,
        NoInfo, // "info" gave no readable dictionary
        DiskImage,
        InfoBootContent,
        NotMountedFixed, // no mount point and not ejectable
        NamelessFixed,   // an empty name on a fixed disk with a size
        InfoCaseSensitiveApfs,
        InfoUpdateMnt1,
        InfoUpdate,
        InfoDataMount,
        InfoVMMount,
        TooSmall,      // 1 to 29,999,999 bytes
        SupportVolume, // iSCPreboot, xART, Hardware on a fixed disk
        SystemHelper,  // Preboot, Recovery or VM that is unmounted or the disk's own
        DiskArbitrationName,
    };

    // The disk's own recovery and booter volumes, taken once per disk.
    struct DiskIds {
        bool taken = false;
        QString recovery;
        QString booter;
    };

    // A second enumeration this soon after the start of the last one returns nothing.
    static constexpr int reentryMilliseconds = 1000;

    // The volume dictionaries, disks before their volumes (none when the utility could not
    // list them); nothing when an enumeration started less than a second ago.
    std::optional<QVariantList> enumDiskVolumesInfo();
    // "info -plist /dev/<identifier>" as a dictionary; empty when there is none.
    QVariantMap diskInfo(const QString &identifier) const;
    static QVariantMap makeVolumeInfo(const QVariantMap &info);
    // Lets the next enumeration start at once.
    static void changeIValue();

    // The filter for one partition `p` with its info `i` (empty when unreadable); on None,
    // `volume` holds its dictionary.
    static Drop partitionDrop(const QVariantMap &p, const QVariantMap &i, DiskIds &ids, QVariantMap &volume);
    // Whether a partition's own listing entry lets it reach the info run.
    static Drop listingDrop(const QVariantMap &p);

private:
    std::shared_ptr<platform::Clock> clock_;
};

// "%llu byte", then KB, MB and GB in 1000-based steps, computed in single precision.
QString convertSize2String(unsigned long long size);

/*
 * Tests how VolumeManager turns disk utility output into a list of volumes. Small tests cover the
 * size text, building a volume entry from one info dictionary, and VolumeRecord's mount check. The
 * partition filter tests give each rule its own case and expect the Drop reason that rule names.
 * The enumeration tests run the whole path through FakeDiskUtil: one list run, then an info run
 * for each candidate, with the results kept in listing order. FakeDiskUtil records every run, so
 * the tests can check which devices were asked about and in what form. The Enumeration fixture
 * shares a ManualClock, so time can be stepped across the one-second gap between enumerations, and
 * it calls VolumeManager::changeIValue both before and after each test.
 */
#include "FakeDiskUtil.h"
#include "disks/VolumeManager.h"
#include "disks/VolumeRecord.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Drop = VolumeManager::Drop;

// A key with an invalid value is taken away.
const QVariant missing;

// listing entries are laid over the base listing in the test loop; info entries are handed to
// FakeDiskUtil::volume, and drop is the reason the case expects.
struct FilterCase {
    const char *what;
    QVariantMap listing; // over a plain listing entry
    QVariantMap info;    // over a mounted, named, fixed 64 GB ExFAT volume
    Drop drop;
};

class Enumeration : public ::testing::Test {
protected:
    void SetUp() override { VolumeManager::changeIValue(); }
    void TearDown() override { VolumeManager::changeIValue(); }

    ServicesScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// Collects the volumeName of each entry, giving an empty string for an entry that has none.
QStringList names(const QVariantList &volumes)
{
    QStringList list;
    for (const QVariant &volume : volumes)
        list << volume.toMap().value("volumeName").toString();
    return list;
}

} // namespace

TEST(SizeText, DiskManagerOwnUnits)
{
    const struct {
        unsigned long long bytes;
        const char *text;
    } cases[] = {
        {0, "0 byte"},
        {999, "999 byte"},
        {1000, "1.00 KB"},
        {999999, "1000.00 KB"},
        {1000000, "1.00 MB"},
        {1234567890, "1.23 GB"},
        {2500000000000ull, "2500.00 GB"},
    };
    // Units step by 1000 and GB is the largest. Under 1000 the count is printed whole with byte;
    // 999,999 is 999.999 KB, which rounds to 1000.00 KB and stays in KB; 2,500,000,000,000 stays
    // in GB as 2500.00 GB.
    for (const auto &c : cases)
        EXPECT_EQ(convertSize2String(c.bytes), QString(c.text)) << c.bytes;
}

TEST(VolumeInfo, MadeFromTheInfoDictionary)
{
    // The volume's own free space is 0 while its container reports 5000.
    const QVariantMap info =
        FakeDiskUtil::volume("sdb1", {{"FreeSpace", qint64(0)}, {"APFSContainerFree", qint64(5000)}});
    const QVariantMap volume = VolumeManager::makeVolumeInfo(info);
    EXPECT_EQ(volume.value("FreeSpace").toString(), "5000"); // the container's, as the own is 0
    // 5000 bytes reads 5.00 KB, and the 64 GB total comes from FakeDiskUtil's base volume.
    EXPECT_EQ(volume.value("volumeFreeSize").toString(), "5.00 KB");
    EXPECT_EQ(volume.value("volumeTotalSize").toString(), "64.00 GB");
    // The fake's default name is the identifier in capitals, which the ordering test also relies
    // on.
    EXPECT_EQ(volume.value("volumeName").toString(), "SDB1");
    EXPECT_EQ(volume.value("volumePath").toString(), "sdb1");
    EXPECT_EQ(volume.value("DeviceNode").toString(), "/dev/sdb1");
    EXPECT_EQ(volume.value("MountPoint").toString(), "/media/u/SDB1");
    EXPECT_EQ(volume.value("DiskUUID").toString(), "sdb1-uuid");
    EXPECT_EQ(volume.value("FilesystemName").toString(), "ExFAT");
    EXPECT_FALSE(volume.value("Ejectable").toBool());

    // A missing source leaves its entry out; an empty or missing name reads "Untitled".
    const QVariantMap bare = VolumeManager::makeVolumeInfo({{"VolumeName", ""}});
    EXPECT_EQ(bare.value("volumeName").toString(), "Untitled");
    EXPECT_EQ(bare.value("FreeSpace").toString(), "0");
    EXPECT_EQ(bare.value("volumeTotalSize").toString(), "0 byte");
    for (const char *key : {"volumePath", "DeviceNode", "MountPoint", "DiskUUID", "Ejectable", "FilesystemName"})
        EXPECT_FALSE(bare.contains(key)) << key;

    // The record takes volRootDir from DeviceNode and parses the free-space string back into the
    // number 5000.
    const VolumeRecord record = VolumeRecord::fromVolumeInfo(volume);
    EXPECT_EQ(record.volRootDir, "/dev/sdb1");
    EXPECT_EQ(record.volumeMountPoint, "/media/u/SDB1");
    EXPECT_EQ(record.volumeFreeSizeNum, 5000);
    EXPECT_FALSE(record.canEject);
}

TEST(VolumeInfo, MountedTest)
{
    VolumeRecord volume;
    // An empty record has no free bytes and no mount point.
    EXPECT_FALSE(volume.isVolumeMounted());
    volume.volumeFreeSizeNum = 10;
    volume.diskType = "ExFAT";
    EXPECT_TRUE(volume.isVolumeMounted()); // free bytes count as mounted
    volume.diskType = "APFS";
    EXPECT_FALSE(volume.isVolumeMounted()); // except on APFS
    volume.volumeMountPoint = "/media/u/X";
    EXPECT_TRUE(volume.isVolumeMounted());
}

TEST(PartitionFilter, EachRuleDropsItsPartition)
{
    // Ejectable volumes are spared the not-mounted, nameless, update-mount and support-volume
    // rules, and a total size of 0 spares a nameless fixed volume. The size limit is inclusive, so
    // 30,000,000 bytes passes while 29,999,999 is dropped, and a missing size passes. Rules
    // prefixed Info check the info dictionary; the others check the listing.
    const FilterCase cases[] = {
        {"listed", {}, {}, Drop::None},
        {"EFI content in the listing", {{"Content", "EFI"}}, {}, Drop::BootContent},
        {"APFS container in the listing", {{"Content", "Apple_APFS"}}, {}, Drop::BootContent},
        {"case-sensitive APFS in the listing",
         {{"FilesystemName", "Case-sensitive APFS"}},
         {},
         Drop::CaseSensitiveApfs},
        {"update mount in the listing", {{"MountPoint", "/System/Volumes/Update/mnt1"}}, {}, Drop::UpdateMount},
        {"data mount in the listing", {{"MountPoint", "/System/Volumes/Data"}}, {}, Drop::DataMount},
        {"disk image", {}, {{"BusProtocol", "Disk Image"}}, Drop::DiskImage},
        {"boot content in the info", {}, {{"Content", "Apple_Boot"}}, Drop::InfoBootContent},
        {"unmounted fixed", {}, {{"MountPoint", ""}}, Drop::NotMountedFixed},
        {"unmounted ejectable", {}, {{"MountPoint", missing}, {"Ejectable", true}}, Drop::None},
        {"nameless fixed", {}, {{"VolumeName", ""}}, Drop::NamelessFixed},
        {"nameless ejectable", {}, {{"VolumeName", ""}, {"Ejectable", true}}, Drop::None},
        {"nameless fixed of size 0", {}, {{"VolumeName", ""}, {"TotalSize", qint64(0)}}, Drop::None},
        {"case-sensitive APFS in the info",
         {},
         {{"FilesystemName", "Case-sensitive APFS"}},
         Drop::InfoCaseSensitiveApfs},
        {"update helper mount", {}, {{"MountPoint", "/System/Volumes/Update/mnt1"}}, Drop::InfoUpdateMnt1},
        {"update mount, fixed", {}, {{"MountPoint", "/System/Volumes/Update"}}, Drop::InfoUpdate},
        {"update mount, ejectable", {}, {{"MountPoint", "/System/Volumes/Update"}, {"Ejectable", true}}, Drop::None},
        {"data mount", {}, {{"MountPoint", "/System/Volumes/Data"}}, Drop::InfoDataMount},
        {"VM mount", {}, {{"MountPoint", "/System/Volumes/VM"}}, Drop::InfoVMMount},
        {"29,999,999 bytes", {}, {{"TotalSize", qint64(29'999'999)}}, Drop::TooSmall},
        {"1 byte", {}, {{"TotalSize", qint64(1)}}, Drop::TooSmall},
        {"30,000,000 bytes", {}, {{"TotalSize", qint64(30'000'000)}}, Drop::None},
        {"size missing", {}, {{"TotalSize", missing}}, Drop::None},
        {"support volume, fixed", {}, {{"VolumeName", "xART"}}, Drop::SupportVolume},
        {"support volume, ejectable", {}, {{"VolumeName", "Hardware"}, {"Ejectable", true}}, Drop::None},
        {"unmounted recovery",
         {},
         {{"VolumeName", "Recovery"}, {"MountPoint", ""}, {"Ejectable", true}},
         Drop::SystemHelper},
        {"mounted VM", {}, {{"VolumeName", "VM"}}, Drop::None},
        {"disk-arbitration name", {}, {{"DAVolumeName", "EFI"}}, Drop::DiskArbitrationName},
    };
    // Every case starts from a sdb1 listing with Linux filesystem content and gets fresh ids and a
    // fresh volume, so a disk-wide rule from one case cannot reach the next.
    for (const FilterCase &c : cases) {
        QVariantMap listing{{"DeviceIdentifier", "sdb1"}, {"Content", "Linux filesystem"}};
        for (auto it = c.listing.begin(); it != c.listing.end(); ++it)
            listing.insert(it.key(), *it);
        const QVariantMap info = FakeDiskUtil::volume("sdb1", c.info);
        VolumeManager::DiskIds ids;
        QVariantMap volume;
        EXPECT_EQ(VolumeManager::partitionDrop(listing, info, ids, volume), c.drop) << c.what;
        // Only a kept partition has its volume entry filled in.
        if (c.drop == Drop::None) {
            EXPECT_EQ(volume.value("volumePath").toString(), "sdb1") << c.what;
        }
    }
    VolumeManager::DiskIds ids;
    QVariantMap volume;
    // An empty info dictionary drops the partition as NoInfo before any other rule is tried.
    EXPECT_EQ(VolumeManager::partitionDrop({{"DeviceIdentifier", "sdb1"}}, {}, ids, volume), Drop::NoInfo);
}

TEST(PartitionFilter, RecoveryAndPrebootOfTheDiskItself)
{
    // The identifiers come from the first helper volume with a mount point, once per disk.
    VolumeManager::DiskIds ids;
    const QVariantMap helperIds{{"RecoveryDeviceIdentifier", "disk1s3"}, {"BooterDeviceIdentifier", "disk1s2"}};
    // All calls share one ids, so whatever the first helper volume records governs the later ones.
    const auto drop = [&](const char *id, const char *name, QVariantMap extra = {}) {
        extra.insert("VolumeName", name);
        QVariantMap volume;
        return VolumeManager::partitionDrop({{"DeviceIdentifier", id}}, FakeDiskUtil::volume(id, extra), ids, volume);
    };
    // disk1s1 passes and records recovery disk1s3 and booter disk1s2. Preboot at disk1s2 and
    // Recovery at disk1s3 then match and are dropped, while Recovery at disk1s4 does not match;
    // disk1s5's own ids are ignored because ids are already taken.
    EXPECT_EQ(drop("disk1s1", "VM", helperIds), Drop::None);
    EXPECT_TRUE(ids.taken);
    EXPECT_EQ(drop("disk1s2", "Preboot"), Drop::SystemHelper);
    EXPECT_EQ(drop("disk1s3", "Recovery"), Drop::SystemHelper);
    EXPECT_EQ(drop("disk1s4", "Recovery"), Drop::None); // someone else's recovery volume
    EXPECT_EQ(drop("disk1s5", "Preboot", {{"RecoveryDeviceIdentifier", "disk1s5"}}), Drop::None); // taken once
}

TEST_F(Enumeration, ListsDisksThenTheirVolumesThroughTheUtility)
{
    FakeDiskUtil diskutil;
    // sda: a fixed disk with an EFI partition, the system and a small one.
    // sdb: a stick whose file system fills the whole disk, described by itself.
    // sdc: a disk whose partitions are APFS volumes: the disk first, then its volumes.
    // sdd: a disk with a partition table but nothing on it adds nothing.
    // loop0: a disk image with a file system on the whole device is no disk of the user's.
    diskutil.setDisks({
        QVariantMap{{"DeviceIdentifier", "sda"},
                    {"Content", "GUID_partition_scheme"},
                    {"Partitions", QVariantList{QVariantMap{{"DeviceIdentifier", "sda1"}, {"Content", "EFI"}},
                                                QVariantMap{{"DeviceIdentifier", "sda2"}},
                                                QVariantMap{{"DeviceIdentifier", "sda3"}}}}},
        QVariantMap{{"DeviceIdentifier", "sdb"}},
        QVariantMap{{"DeviceIdentifier", "sdc"},
                    {"Content", "GUID_partition_scheme"},
                    {"Partitions", QVariantList{}},
                    {"APFSVolumes", QVariantList{QVariantMap{{"DeviceIdentifier", "sdc1"}}}}},
        QVariantMap{{"DeviceIdentifier", "sdd"}, {"Content", "FDisk_partition_scheme"}},
        QVariantMap{{"DeviceIdentifier", "loop0"}},
    });
    diskutil.setInfo("loop0",
                     FakeDiskUtil::volume("loop0", {{"FilesystemName", "squashfs"}, {"BusProtocol", "Disk Image"}}));
    diskutil.setInfo("sda1", FakeDiskUtil::volume("sda1"));
    diskutil.setInfo("sda2", FakeDiskUtil::volume("sda2", {{"MountPoint", "/"}, {"VolumeName", "System"}}));
    diskutil.setInfo("sda3", FakeDiskUtil::volume("sda3", {{"TotalSize", qint64(1'000'000)}}));
    diskutil.setInfo("sdb", FakeDiskUtil::volume("sdb", {{"Ejectable", true}, {"VolumeName", ""}}));
    diskutil.setInfo("sdc", FakeDiskUtil::volume("sdc", {{"FilesystemName", "APFS"}, {"VolumeName", "Container"}}));
    diskutil.setInfo("sdc1", FakeDiskUtil::volume("sdc1", {{"FilesystemName", "APFS"}, {"VolumeName", "Data"}}));

    // Traced: sda1 is dropped by its EFI content, sda2 is kept as System, and sda3 at 1,000,000
    // bytes is too small. sdb is kept nameless as Untitled, sdc and then sdc1 give Container and
    // Data, sdd has nothing, and loop0 is a disk image.
    const std::optional<QVariantList> volumes = VolumeManager(clock).enumDiskVolumesInfo();
    ASSERT_TRUE(volumes);
    EXPECT_EQ(names(*volumes), QStringList({"System", "Untitled", "Container", "Data"}));

    // One list run; info for every partition that reaches the info test and each disk
    // described by itself; the dropped EFI partition and the empty disk are never asked.
    const QList<QStringList> runs = diskutil.runs();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.front(), QStringList({"list", "-plist"}));
    QStringList asked;
    for (const QStringList &run : diskutil.runsOf("info")) {
        EXPECT_EQ(run.value(1), "-plist");
        asked << run.value(2);
    }
    // Sorted because the info runs may finish in any order. loop0, sdb and sdc are asked about as
    // whole disks, and sda2, sda3 and sdc1 as partitions.
    asked.sort();
    EXPECT_EQ(asked, QStringList({"/dev/loop0", "/dev/sda2", "/dev/sda3", "/dev/sdb", "/dev/sdc", "/dev/sdc1"}));
    // One list run plus six info runs makes seven in all, so no other command was run.
    EXPECT_EQ(runs.size(), 1 + asked.size());
}

TEST_F(Enumeration, AnswersComeInListingOrderWhateverOrderTheyArriveIn)
{
    // The info runs go side by side: the first disk's answer comes last, the third disk's run
    // fails. The list keeps the listing's order and leaves out only the failed one.
    FakeDiskUtil diskutil;
    QVariantList disks;
    QStringList expected;
    for (const char *id : {"sda", "sdb", "sdc", "sdd", "sde", "sdf"}) {
        disks.append(QVariantMap{{"DeviceIdentifier", id}});
        // sdc gets no info, so its run fails, and it is left out of the expected names.
        if (QLatin1String(id) != QLatin1String("sdc")) {
            diskutil.setInfo(id, FakeDiskUtil::volume(id));
            expected << QString::fromLatin1(id).toUpper();
        }
    }
    diskutil.setDisks(disks);
    // Holds sda's answer back, so the first disk in the listing answers last.
    diskutil.delayInfo("sda", 0.3);

    const std::optional<QVariantList> volumes = VolumeManager(clock).enumDiskVolumesInfo();
    ASSERT_TRUE(volumes);
    EXPECT_EQ(names(*volumes), expected);
    // The failed run for sdc is still counted among the six.
    EXPECT_EQ(diskutil.runsOf("info").size(), 6);
    const QStringList logged = scope.log->lines();
    // The failure for sdc is logged, and it is the only line in the log.
    EXPECT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.value(0).contains("no such device: /dev/sdc")) << logged.value(0).toStdString();
}

TEST_F(Enumeration, ASecondEnumerationWithinASecondGivesNothing)
{
    FakeDiskUtil diskutil;
    diskutil.setDisks({QVariantMap{{"DeviceIdentifier", "sdb"}}});
    diskutil.setInfo("sdb", FakeDiskUtil::volume("sdb"));
    ASSERT_TRUE(VolumeManager(clock).enumDiskVolumesInfo());
    clock->advance(500);
    // Within a second of the first enumeration the result is nullopt, which is not the same as an
    // empty list.
    EXPECT_FALSE(VolumeManager(clock).enumDiskVolumesInfo());
    clock->advance(1000); // 1.5 s after the first started
    const auto again = VolumeManager(clock).enumDiskVolumesInfo();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 1);
}

TEST_F(Enumeration, AFailingListGivesNoVolumesAndSaysSo)
{
    FakeDiskUtil diskutil;
    // The fake's list answer comes from this file, so removing it makes the list run fail.
    QFile::remove(diskutil.folder() + "/list.plist"); // cat fails: status 1, no output
    const auto volumes = VolumeManager(clock).enumDiskVolumesInfo();
    // A failed list still gives a list, only an empty one, unlike the nullopt of an enumeration
    // refused within a second.
    ASSERT_TRUE(volumes);
    EXPECT_TRUE(volumes->isEmpty());
    ASSERT_FALSE(scope.log->lines().isEmpty());
    EXPECT_TRUE(scope.log->lines().front().startsWith("diskutil list error"))
        << scope.log->lines().front().toStdString();
}

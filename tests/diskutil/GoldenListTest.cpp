/*
 * Runs the command against fixture machines and checks its property-list output. The parametrised
 * test gathers the list output and one info output for each disk and partition into a single map
 * and serialises it. It then compares that text byte for byte with golden.plist in the fixture
 * folder, or writes that file instead when DISKUTIL_UPDATE_GOLDEN is set. It also requires that
 * only lsblk and blkid ran. A second test pins single keys one at a time.
 */
#include "FakeMachine.h"

#include "platform/PropertyList.h"

#include <QFile>
#include <gtest/gtest.h>

// `list -plist` and `info -plist` of every device listed, for each fixture machine, against
// a golden property list (rewritten when DISKUTIL_UPDATE_GOLDEN is set).
class GoldenListTest : public ::testing::TestWithParam<const char *> {};

namespace {

QVariantMap readPlist(const std::string &text)
{
    // Takes the top-level dictionary; if the top level is not a dictionary, toMap gives an empty
    // map and the later checks fail on missing keys.
    return platform::PropertyList::fromData(QByteArray::fromStdString(text)).toMap();
}

} // namespace

TEST_P(GoldenListTest, ListAndInfoMatchTheGoldenPropertyList)
{
    FakeMachine machine(GetParam());
    ASSERT_EQ(machine.run({QStringLiteral("list"), QStringLiteral("-plist")}), 0) << machine.err;
    const QVariantMap list = readPlist(machine.out);
    ASSERT_TRUE(list.contains(QStringLiteral("AllDisksAndPartitions"))) << machine.out;

    QVariantMap infos;
    for (const QVariant &disk : list.value(QStringLiteral("AllDisksAndPartitions")).toList()) {
        // A whole disk is queried as well as each of its direct partitions; entries nested deeper
        // are not walked.
        QVariantList entries{disk};
        entries += disk.toMap().value(QStringLiteral("Partitions")).toList();
        for (const QVariant &entry : entries) {
            const QString id = entry.toMap().value(QStringLiteral("DeviceIdentifier")).toString();
            // Each run replaces machine.out, so its text is parsed into infos before the next run.
            ASSERT_EQ(machine.run({QStringLiteral("info"), QStringLiteral("-plist"), QStringLiteral("/dev/") + id}), 0)
                << machine.err;
            infos.insert(id, readPlist(machine.out));
        }
    }
    // Listing and info may only have started the read-only tools that changes() leaves out.
    EXPECT_TRUE(machine.changes().empty());

    // One map with 'list' and 'info' keys, info keyed by device identifier, so one golden file
    // covers the whole machine.
    const QByteArray actual =
        platform::PropertyList::toData(QVariantMap{{QStringLiteral("list"), list}, {QStringLiteral("info"), infos}});
    QFile golden(QStringLiteral(DISKUTIL_FIXTURES "/%1/golden.plist").arg(QLatin1String(GetParam())));
    // With the variable set, the golden file is rewritten from this run and the test returns
    // without comparing anything.
    if (qEnvironmentVariableIsSet("DISKUTIL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(actual);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "no golden list; run with DISKUTIL_UPDATE_GOLDEN=1";
    // Compared as std::string so that a failure prints both serialised property lists.
    EXPECT_EQ(actual.toStdString(), golden.readAll().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Machines, GoldenListTest,
                         ::testing::Values("laptop", "desktop-unlabelled", "usb-stick", "usb-gpt", "lvm-luks",
                                           "squashfs-loop", "small-partition", "cd-drive"),
                         [](const auto &param) {
                             // Parameter names must be letters, digits or underscores, so
                             // 'usb-stick' becomes usb_stick.
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The facts the Disk Manager's filter turns on, spelled out beside the golden files.
TEST(VolumeInfoTest, KeysTheDiskManagerFiltersOn)
{
    struct Case {
        const char *machine;
        const char *device;
        const char *key;
        QVariant value;
    };
    // Each case builds its own machine and runs info on a bare kernel name. QVariant() expects the
    // key to be absent, while the nvme0n1p3 MountPoint case expects the key present with an empty
    // string.
    const Case cases[] = {
        {"laptop", "nvme0n1p1", "Content", QStringLiteral("EFI")},
        {"laptop", "nvme0n1p2", "VolumeName", QVariant()}, // unlabelled: no name at all
        {"laptop", "nvme0n1p2", "BusProtocol", QStringLiteral("PCI-Express")},
        {"laptop", "nvme0n1p2", "FreeSpace", qint64(123456789000)},
        {"laptop", "nvme0n1p3", "MountPoint", QString(QLatin1String(""))},
        {"usb-stick", "sdb", "FilesystemName", QStringLiteral("MS-DOS FAT32")},
        {"usb-stick", "sdb", "Ejectable", true},
        {"usb-gpt", "sdc1", "FilesystemName", QStringLiteral("ExFAT")},
        {"usb-gpt", "sdc1", "DiskUUID", QStringLiteral("5E2A-9F10")},
        {"usb-gpt", "sdc2", "FilesystemName", QStringLiteral("NTFS")},
        {"usb-gpt", "sdc2", "DAVolumeName", QStringLiteral("Windows Data")},
        {"usb-gpt", "sdc2", "FreeSpace", qint64(0)},
        {"lvm-luks", "dm-2", "MountPoint", QStringLiteral("/home")},
        {"squashfs-loop", "loop0", "BusProtocol", QStringLiteral("Disk Image")},
        {"small-partition", "sdd1", "TotalSize", qint64(20000000)},
        {"cd-drive", "sr0", "MountPoint", QStringLiteral("/media/u/Ubuntu 22.04 LTS amd64")},
    };
    for (const Case &c : cases) {
        FakeMachine machine(c.machine);
        ASSERT_EQ(machine.run({QStringLiteral("info"), QStringLiteral("-plist"), QLatin1String(c.device)}), 0)
            << machine.err;
        // The stream names the machine, device and key of a failing case.
        EXPECT_EQ(readPlist(machine.out).value(QLatin1String(c.key)), c.value)
            << c.machine << ' ' << c.device << ' ' << c.key;
    }
}

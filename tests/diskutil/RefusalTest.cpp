/*
 * Checks the command's refusals and the tool command lines it produces, all on fake machines whose
 * tools only log their runs. A refusal is checked by status 4, a message fragment in err and an
 * empty changes() log. A verb that goes ahead is checked by the exact sequence of logged runs,
 * where '@' stands for the machine's mount base. Erase must match the expected UUID without regard
 * to case and stop when it differs. An ordinary user's verbs go to pkexec with the helper's path
 * or, for mount, to udisksctl when 'udisksctl status' succeeds.
 */
#include "FakeMachine.h"

#include <gtest/gtest.h>

// Every device the running system uses is refused with its reason and status 4, and no tool
// that changes anything (nor pkexec, nor udisks) is started: the fake tools log every run.
// Run with and without the administrator right.
class SystemDeviceTest : public ::testing::TestWithParam<bool> {};

TEST_P(SystemDeviceTest, IsRefusedAndNothingRuns)
{
    // The message is matched as a substring, so a fragment such as '/dev/nvme0n1p4 is listed in '
    // checks only its leading text.
    struct Case {
        const char *machine;
        QStringList arguments;
        const char *message;
    };
    const QString exfat = QStringLiteral("ExFAT");
    const QString name = QStringLiteral("NEW");
    // Devices are named as /dev paths, bare kernel names, a mount point with a trailing slash, a
    // UUID and a mapper name (vg-home resolves to dm-2), so each lookup form reaches the refusal
    // checks.
    const Case cases[] = {
        {"laptop",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("/dev/nvme0n1p2")},
         "eraseVolume refused: /dev/nvme0n1p2 holds the root file system"},
        {"laptop", {QStringLiteral("unmount"), QStringLiteral("/")}, "/dev/nvme0n1p2 holds the root file system"},
        {"laptop",
         {QStringLiteral("rename"), QStringLiteral("nvme0n1p1"), name},
         "/dev/nvme0n1p1 is mounted at /boot/efi, outside the removable-media folders"},
        {"laptop",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("/dev/nvme0n1p3")},
         "/dev/nvme0n1p3 is swap in use"},
        {"laptop",
         {QStringLiteral("reformat"), QStringLiteral("44444444-4444-4444-4444-444444444444")},
         "/dev/nvme0n1p4 is listed in "},
        {"laptop",
         {QStringLiteral("repairvolume"), QStringLiteral("/srv/data/")},
         "/dev/nvme0n1p5 is mounted at /srv/data, outside the removable-media folders"},
        {"laptop",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("/dev/nvme0n1")},
         "/dev/nvme0n1 holds /dev/nvme0n1p1, which is mounted at /boot/efi"},
        {"laptop", {QStringLiteral("eject"), QStringLiteral("nvme0n1p4")}, "eject refused: /dev/nvme0n1 holds "},
        {"lvm-luks",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("/dev/nvme0n1p2")},
         "/dev/nvme0n1p2 holds /boot"},
        {"lvm-luks", {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("vg-home")}, "/dev/dm-2 holds /home"},
        {"lvm-luks",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("/dev/nvme0n1p3")},
         "/dev/nvme0n1p3 holds /dev/dm-1, which holds the root file system"},
        {"lvm-luks",
         {QStringLiteral("rename"), QStringLiteral("dm-0"), name},
         "/dev/dm-0 holds /dev/dm-1, which holds the root file system"},
        {"lvm-luks", {QStringLiteral("repairvolume"), QStringLiteral("/dev/dm-3")}, "/dev/dm-3 is swap in use"},
        {"usb-gpt",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("/dev/sdc")},
         "/dev/sdc holds /dev/sdc1, mounted at /media/u/Photos; unmount it first"},
        {"squashfs-loop",
         {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("loop0")},
         "/dev/loop0 is mounted at /snap/core22/1033, outside the removable-media folders"},
        {"cd-drive", {QStringLiteral("eraseVolume"), exfat, name, QStringLiteral("sr0")}, "/dev/sr0 is read-only"},
    };
    for (const Case &c : cases) {
        FakeMachine machine(c.machine);
        // Each case runs for both parameter values, so the refusal has to come before any
        // hand-over to pkexec or udisks.
        machine.host.administrator = GetParam();
        EXPECT_EQ(machine.run(c.arguments), 4) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(machine.err.find(c.message), std::string::npos) << machine.err;
        // The streamed message, front() included, is only evaluated when the check fails, that is,
        // when changes() is not empty.
        EXPECT_TRUE(machine.changes().empty())
            << c.arguments.join(QLatin1Char(' ')).toStdString() << ": " << machine.changes().front();
    }
}

// Names the two instances administrator and user.
INSTANTIATE_TEST_SUITE_P(Right, SystemDeviceTest, ::testing::Bool(),
                         [](const auto &param) { return param.param ? "administrator" : "user"; });

// A volume mounted in the removable-media folders is unmounted, found to be the one chosen,
// erased and mounted again under its new name.
TEST(RefusalTest, EraseUnmountsChecksTheUuidAndMountsTheNewVolume)
{
    FakeMachine machine("usb-gpt");
    // The fake blkid reports the UUID in upper case while the command expects it in lower case, so
    // the erase only goes ahead if the comparison ignores case.
    machine.answer("blkid", "DEVNAME=/dev/sdc1\nUUID=5E2A-9F10\nTYPE=exfat\n");
    ASSERT_EQ(machine.run({QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5e2a-9f10"),
                           QStringLiteral("ExFAT"), QStringLiteral("Backup"), QStringLiteral("/dev/sdc1")}),
              0)
        << machine.err;
    const std::string mountBase = machine.host.mountBase;
    // The exact order: unmount from the media folder, wipe, make the labelled file system, then
    // mount under mountBase/Backup with the user's ids.
    EXPECT_EQ(machine.changes(),
              (std::vector<std::string>{
                  "umount -- /media/u/Photos", "wipefs -a -q -- /dev/sdc1", "mkfs.exfat -L Backup -- /dev/sdc1",
                  "mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdc1 " + mountBase + "/Backup"}));
    EXPECT_NE(machine.out.find("Erased /dev/sdc1 as ExFAT named Backup"), std::string::npos) << machine.out;
}

TEST(RefusalTest, EraseStopsWhenTheDeviceHoldsAnotherVolumeNow)
{
    FakeMachine machine("usb-gpt");
    // blkid now reports another UUID and type, so the erase stops before unmounting or writing
    // anything.
    machine.answer("blkid", "DEVNAME=/dev/sdc1\nUUID=0000-1111\nTYPE=vfat\n");
    EXPECT_EQ(machine.run({QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5E2A-9F10"),
                           QStringLiteral("ExFAT"), QStringLiteral("Backup"), QStringLiteral("/dev/sdc1")}),
              4);
    EXPECT_NE(machine.err.find("no longer holds the volume with UUID 5E2A-9F10"), std::string::npos) << machine.err;
    EXPECT_TRUE(machine.changes().empty()) << machine.changes().front();
}

TEST(RefusalTest, ToolsTakeTheirArgumentsForEachFileSystem)
{
    struct Case {
        const char *machine;
        QStringList arguments;
        std::vector<std::string> runs;
    };
    // '@' in an expected run is replaced by the mount base below; an empty list means no changing
    // tool may run, as for reformat on the small partition and verify on a mounted volume.
    const Case cases[] = {
        {"usb-stick",
         {QStringLiteral("rename"), QStringLiteral("sdb"), QStringLiteral("NEW NAME")},
         {"fatlabel /dev/sdb NEW NAME"}},
        {"usb-gpt",
         {QStringLiteral("rename"), QStringLiteral("sdc2"), QStringLiteral("Archive")},
         {"ntfslabel /dev/sdc2 Archive"}},
        {"usb-gpt",
         {QStringLiteral("eraseVolume"), QStringLiteral("MS-DOS FAT32"), QStringLiteral("NEW"), QStringLiteral("sdc2")},
         {"wipefs -a -q -- /dev/sdc2", "mkfs.vfat -F 32 -n NEW -- /dev/sdc2",
          "mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdc2 @/NEW"}},
        {"usb-stick",
         {QStringLiteral("eraseVolume"), QStringLiteral("NTFS"), QString(), QStringLiteral("/dev/sdb")},
         {"umount -- /media/u/STICK", "wipefs -a -q -- /dev/sdb", "mkfs.ntfs -Q /dev/sdb",
          "mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdb @/sdb"}},
        {"small-partition", {QStringLiteral("reformat"), QStringLiteral("sdd1")}, {}},
        {"usb-gpt", {QStringLiteral("verifyvolume"), QStringLiteral("/media/u/Photos")}, {}}, // needs it unmounted
        {"usb-gpt",
         {QStringLiteral("repairvolume"), QStringLiteral("/media/u/Photos")},
         {"umount -- /media/u/Photos", "fsck.exfat -y -- /dev/sdc1",
          "mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdc1 @/Photos"}},
        {"usb-gpt",
         {QStringLiteral("mount"), QStringLiteral("sdc2")},
         {"mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdc2 @/Windows Data"}},
        {"usb-gpt",
         {QStringLiteral("eject"), QStringLiteral("sdc2")},
         {"umount -- /media/u/Photos", "eject -- /dev/sdc"}},
    };
    // The command's status is not checked here, only the tool runs it logged.
    for (const Case &c : cases) {
        FakeMachine machine(c.machine);
        machine.run(c.arguments);
        std::vector<std::string> expected = c.runs;
        for (std::string &run : expected) {
            // Replaces only the first '@'; each expected line has at most one.
            if (const size_t at = run.find('@'); at != std::string::npos)
                run.replace(at, 1, machine.host.mountBase);
        }
        EXPECT_EQ(machine.changes(), expected) << c.arguments.join(QLatin1Char(' ')).toStdString() << '\n'
                                               << machine.err;
    }
}

// Without the right, the verbs go through pkexec (the tool itself, checked again there),
// or through udisks for mounting where its daemon answers.
TEST(RefusalTest, AnOrdinaryUserGoesThroughPkexecOrUdisks)
{
    FakeMachine machine("usb-gpt");
    machine.host.administrator = false;
    machine.answer("pkexec", "Renamed /dev/sdc2 to Archive\n");
    // udisksctl exits 1, so 'udisksctl status' fails and mount falls back to pkexec.
    machine.answer("udisksctl", "", 1);
    EXPECT_EQ(machine.run({QStringLiteral("rename"), QStringLiteral("sdc2"), QStringLiteral("Archive")}), 0);
    // The fake pkexec's output passes through as the command's own output.
    EXPECT_EQ(machine.out, "Renamed /dev/sdc2 to Archive\n");
    EXPECT_EQ(machine.run({QStringLiteral("mount"), QStringLiteral("sdc2")}), 0);
    EXPECT_EQ(machine.changes(), (std::vector<std::string>{
                                     "pkexec /opt/pumicor/libexec/pumicor/diskutil rename sdc2 Archive",
                                     "udisksctl status", "pkexec /opt/pumicor/libexec/pumicor/diskutil mount sdc2"}));

    FakeMachine withUdisks("usb-gpt");
    withUdisks.host.administrator = false;
    // udisksctl exits 0 for both status and mount, so pkexec is never run.
    withUdisks.answer("udisksctl", "Mounted /dev/sdc2 at /media/u/Windows Data\n");
    EXPECT_EQ(withUdisks.run({QStringLiteral("mount"), QStringLiteral("sdc2")}), 0);
    EXPECT_EQ(withUdisks.out, "Mounted /dev/sdc2 at /media/u/Windows Data\n");
    EXPECT_EQ(withUdisks.changes(), (std::vector<std::string>{"udisksctl status", "udisksctl mount -b /dev/sdc2"}));

    FakeMachine refused("usb-gpt");
    refused.host.administrator = false;
    // The command turns pkexec's exit 126 into status 1 and the not-granted message.
    refused.answer("pkexec", "", 126);
    EXPECT_EQ(refused.run({QStringLiteral("rename"), QStringLiteral("sdc2"), QStringLiteral("Archive")}), 1);
    EXPECT_NE(refused.err.find("the administrator right was not granted"), std::string::npos);
}

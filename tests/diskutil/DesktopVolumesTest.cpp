/*
 * Runs diskutil on prepared FakeMachine layouts and checks what it reports, what it prints and
 * which commands it runs. Commands are compared through changes(). info -plist output is parsed
 * back into a property-list map, so fields can be checked by key. Each case sets what blkid
 * answers and whether the user is an administrator. Those two settings decide whether a volume is
 * checked in place, unmounted first, refused, or handed to pkexec. Before an erase, repair or
 * unmounting verify, the tool compares the device's current UUID with --expect-uuid and refuses on
 * a mismatch or a failed blkid.
 */
#include "FakeMachine.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

// The volumes of an ordinary Linux desktop: an unlabelled ext4 root and an unlabelled btrfs
// /home that blkid cannot read, and what Verify, Repair and Erase do to mounted volumes.
namespace {

// Runs info -plist and parses standard output as a property list. A non-zero status is only
// reported, and parsing still goes ahead.
QVariantMap infoOf(FakeMachine &machine, const QString &device)
{
    EXPECT_EQ(machine.run({QStringLiteral("info"), QStringLiteral("-plist"), device}), 0) << machine.err;
    return platform::PropertyList::fromData(QByteArray::fromStdString(machine.out)).toMap();
}

TEST(DesktopVolumes, UnlabelledVolumesHaveNoNameAndTheMountTableGivesTheType)
{
    struct Case {
        const char *device;
        const char *fileSystem;
        const char *mountPoint;
    };
    const Case cases[] = {
        {"nvme0n1p2", "ext4", "/"},
        {"nvme0n1p3", "btrfs", "/home"}, // lsblk and blkid both know nothing of it
        {"nvme0n1p1", "MS-DOS FAT32", "/boot/efi"},
    };
    FakeMachine machine("desktop-unlabelled");
    // Every blkid call fails with status 2, so the types and mount points checked below are found
    // without it.
    machine.answer("blkid", "", 2);
    for (const Case &c : cases) {
        const QVariantMap info = infoOf(machine, QString::fromLatin1(c.device));
        EXPECT_EQ(info.value(QStringLiteral("FilesystemName")).toString(), QLatin1String(c.fileSystem)) << c.device;
        EXPECT_EQ(info.value(QStringLiteral("MountPoint")).toString(), QLatin1String(c.mountPoint)) << c.device;
        // No name at all, rather than an empty one that reads as a hidden system volume.
        EXPECT_FALSE(info.contains(QStringLiteral("VolumeName"))) << c.device;
        EXPECT_FALSE(info.contains(QStringLiteral("DAVolumeName"))) << c.device;
    }
    // Reading info never runs a command that changes the machine.
    EXPECT_TRUE(machine.changes().empty());
}

TEST(DesktopVolumes, VerifyOfAMountedVolume)
{
    struct Case {
        const char *name;
        const char *machine;
        QStringList arguments;
        bool administrator;
        int status;
        std::vector<std::string> runs; // '@' stands for the mount base
        const char *says;              // on standard output, or standard error for a refusal
    };
    // Status 5 means the volume must be unmounted and --unmount was not given. Status 4 means it
    // cannot or may not be unmounted; no command runs in either case.
    const Case cases[] = {
        {"exfat stick: needs unmounting, asks for no right",
         "usb-gpt",
         {QStringLiteral("verifyvolume"), QStringLiteral("/media/u/Photos")},
         false,
         5,
         {},
         "Finished: Verify needs /dev/sdc1 unmounted"},
        {"exfat stick unmounted, checked and mounted again",
         "usb-gpt",
         {QStringLiteral("verifyvolume"), QStringLiteral("--unmount"), QStringLiteral("sdc1")},
         true,
         0,
         {"umount -- /media/u/Photos", "fsck.exfat -n -- /dev/sdc1",
          "mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdc1 @/Photos"},
         "Finished: no problems found on /dev/sdc1"},
        {"ext4 root: cannot be unmounted, nothing runs",
         "desktop-unlabelled",
         {QStringLiteral("verifyvolume"), QStringLiteral("nvme0n1p2")},
         false,
         4,
         {},
         "cannot be unmounted"},
        {"btrfs /home: scrubbed in place",
         "desktop-unlabelled",
         {QStringLiteral("verifyvolume"), QStringLiteral("/home")},
         true,
         0,
         {"btrfs scrub start -B -r -- /home"},
         "Finished: no problems found on /dev/nvme0n1p3"},
        {"btrfs /home without the right: through pkexec",
         "desktop-unlabelled",
         {QStringLiteral("verifyvolume"), QStringLiteral("/home")},
         false,
         0,
         {"pkexec /opt/pumicor/libexec/pumicor/diskutil verifyvolume /home"},
         ""},
        {"xfs: scrubbed in place",
         "laptop",
         {QStringLiteral("verifyvolume"), QStringLiteral("nvme0n1p5")},
         true,
         0,
         {"xfs_scrub -n -- /srv/data"},
         "Checking /dev/nvme0n1p5 while mounted at /srv/data"},
        {"the root may not be unmounted for a verify",
         "desktop-unlabelled",
         {QStringLiteral("verifyvolume"), QStringLiteral("--unmount"), QStringLiteral("nvme0n1p2")},
         true,
         4,
         {},
         "verifyvolume refused"},
    };
    for (const Case &c : cases) {
        FakeMachine machine(c.machine);
        machine.answer("blkid", "", 2);
        // Without the administrator right, a check that needs it is run again through pkexec, as
        // in the btrfs case with an empty message.
        machine.host.administrator = c.administrator;
        EXPECT_EQ(machine.run(c.arguments), c.status) << c.name << '\n' << machine.out << machine.err;
        std::vector<std::string> expected = c.runs;
        for (std::string &run : expected) {
            // The mount base differs between machines, so the '@' in an expected mount line is
            // replaced by this machine's base.
            if (const size_t at = run.find('@'); at != std::string::npos)
                run.replace(at, 1, machine.host.mountBase);
        }
        EXPECT_EQ(machine.changes(), expected) << c.name;
        EXPECT_NE((machine.out + machine.err).find(c.says), std::string::npos) << c.name << '\n'
                                                                               << machine.out << machine.err;
        // No case's standard error carries the "diskutil:" prefix, not even a refusal.
        EXPECT_EQ(machine.err.find("diskutil:"), std::string::npos) << c.name << ": " << machine.err;
    }
}

// A device that holds another volume by now is refused before anything on it is unmounted.
TEST(DesktopVolumes, EraseRepairAndUnmountingVerifyRefusedBeforeAnyUnmount)
{
    struct Case {
        const char *name;
        QStringList arguments;
        const char *blkid;
        int blkidStatus;
    };
    const Case cases[] = {
        {"erase, another volume",
         {QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5E2A-9F10"),
          QStringLiteral("ExFAT"), QStringLiteral("Backup"), QStringLiteral("/dev/sdc1")},
         "DEVNAME=/dev/sdc1\nUUID=0000-1111\nTYPE=vfat\n",
         0},
        {"erase, blkid fails",
         {QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5E2A-9F10"),
          QStringLiteral("MS-DOS FAT32"), QStringLiteral("NEW"), QStringLiteral("sdc1")},
         "",
         2},
        {"repair, another volume",
         {QStringLiteral("repairvolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5E2A-9F10"),
          QStringLiteral("/media/u/Photos")},
         "DEVNAME=/dev/sdc1\nUUID=0000-1111\nTYPE=exfat\n",
         0},
        {"unmount and verify, another volume",
         {QStringLiteral("verifyvolume"), QStringLiteral("--unmount"), QStringLiteral("--expect-uuid"),
          QStringLiteral("5E2A-9F10"), QStringLiteral("sdc1")},
         "DEVNAME=/dev/sdc1\nUUID=0000-1111\nTYPE=exfat\n",
         0},
        {"repair, no file system now",
         {QStringLiteral("repairvolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5E2A-9F10"),
          QStringLiteral("sdc1")},
         "DEVNAME=/dev/sdc1\n",
         0},
    };
    // Each case gives blkid a different UUID, no file system, or a failure; every one must end
    // with status 4.
    for (const Case &c : cases) {
        FakeMachine machine("usb-gpt");
        machine.answer("blkid", c.blkid, c.blkidStatus);
        // A refusal comes before the unmount, so changes() stays empty even for the repair and
        // verify that would unmount first.
        EXPECT_EQ(machine.run(c.arguments), 4) << c.name << '\n' << machine.err;
        EXPECT_TRUE(machine.changes().empty()) << c.name << ": " << machine.changes().front();
        EXPECT_NE(machine.err.find("Pumicor disk tool: /dev/sdc1 no longer holds the volume with UUID 5E2A-9F10"),
                  std::string::npos)
            << c.name << '\n'
            << machine.err;
    }

    // The volume still there: repaired as before.
    FakeMachine machine("usb-gpt");
    // Here blkid reports the expected UUID, so the repair goes ahead.
    machine.answer("blkid", "DEVNAME=/dev/sdc1\nUUID=5E2A-9F10\nTYPE=exfat\n");
    // The UUID is given in lower case against blkid's upper case and still matches, so the
    // comparison ignores case.
    EXPECT_EQ(machine.run({QStringLiteral("repairvolume"), QStringLiteral("--expect-uuid"), QStringLiteral("5e2a-9f10"),
                           QStringLiteral("sdc1")}),
              0)
        << machine.err;
    // The repair unmounts, runs fsck.exfat with -y, and then mounts the volume again under the
    // mount base, the same steps as an unmounting verify but with -y instead of -n.
    EXPECT_EQ(machine.changes(), (std::vector<std::string>{"umount -- /media/u/Photos", "fsck.exfat -y -- /dev/sdc1",
                                                           "mount -o nosuid,nodev,uid=1000,gid=1000 -- /dev/sdc1 "
                                                               + machine.host.mountBase + "/Photos"}));
}

} // namespace

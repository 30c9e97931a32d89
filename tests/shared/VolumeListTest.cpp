/*
 * Checks DiskVolumes over a mount table that parses a fixture mountinfo file and sysfs tree but
 * takes space figures from a map. blockDevice builds each device's sysfs folder and its dev/block
 * link. The test lists the volumes and checks their order, names, types, eject flags, sizes and
 * formatted space, which devices count as pseudo file systems, and that the list is rebuilt on
 * request.
 */
#include "shared/DiskVolumes.h"

#include "support/Doubles.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/sysmacros.h>

namespace {

// The real mount table over a fixture mountinfo and sysfs, with sizes from the test.
class FixtureMountTable : public platform::LinuxMountTable {
public:
    using LinuxMountTable::LinuxMountTable;
    // Keyed by mount root; a root with no entry reports no space, and that mount is dropped.
    std::map<std::string, Space> spaces;
    bool space(const std::string &root, Space &space) const override
    {
        const auto found = spaces.find(root);
        if (found == spaces.end())
            return false;
        space = found->second;
        return true;
    }
};

// A block device in the fixture sysfs: its folder, a partition inside it and the
// /sys/dev/block link to the partition.
void blockDevice(TempTree &sys, const std::string &where, const std::string &disk, const std::string &partition,
                 const std::string &number, const std::string &removable, const std::string &scsiType = {})
{
    // The device path decides the bus. In this test, usb paths give ExternalBus, mmc paths with
    // removable 1 give Removable, and SCSI type 5 gives CDorDVD.
    const std::string folder = "devices/" + where + "/block/" + disk;
    sys.file(folder + "/removable", removable + "\n");
    if (!scsiType.empty())
        sys.file(folder + "/device/type", scsiType + "\n");
    std::string target = folder;
    if (!partition.empty()) {
        // A partition folder holds a file named partition, which sets it apart from the whole
        // disk.
        sys.file(folder + "/" + partition + "/partition", "1\n");
        target += "/" + partition;
    }
    // The link is relative: two levels up from dev/block reaches the sysfs root.
    sys.link("dev/block/" + number, "../../" + target);
}

} // namespace

TEST(VolumeList, ClassifiesMountsFromMountinfoAndSysfs)
{
    TempTree sys;
    // 8:1 is the major:minor pair that the matching mountinfo line carries in its third field.
    blockDevice(sys, "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0", "sda", "sda1", "8:1", "0");
    blockDevice(sys, "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "sdb", "sdb1", "8:17", "1");
    blockDevice(sys, "pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0", "sr0", "", "11:0", "1", "5");
    blockDevice(sys, "platform/mmc0/mmc_host/mmc0/mmc0:0001", "mmcblk0", "mmcblk0p1", "179:1", "1");
    blockDevice(sys, "virtual", "loop0", "", "7:0", "0");

    TempTree proc;
    const std::string mountinfo =
        proc.file("mountinfo", "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
                               "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                               "24 22 8:17 / /media/u/My\\040Stick rw,nosuid shared:40 master:3 - vfat /dev/sdb1 rw\n"
                               "25 22 11:0 / /media/u/CDROM ro - iso9660 /dev/sr0 ro\n"
                               "26 22 0:50 / /mnt/nas rw - nfs4 server:/export rw\n"
                               "27 22 179:1 / /media/u/SD rw - exfat /dev/mmcblk0p1 rw\n"
                               "28 22 0:30 / /run rw - tmpfs tmpfs rw\n"
                               "29 22 7:0 / /snap/core ro - squashfs /dev/loop0 ro\n"
                               "30 22 8:1 /srv /srv rw - ext4 /dev/sda1 rw\n"
                               "garbage line\n");

    ServicesScope scope;
    auto table = std::make_shared<FixtureMountTable>(mountinfo, sys.root());
    for (const char *root :
         {"/", "/proc", "/media/u/My Stick", "/media/u/CDROM", "/mnt/nas", "/media/u/SD", "/run", "/snap/core"})
        table->spaces[root] = {500107862016ull, 123456789012ull};
    table->spaces["/srv"] = {0, 0};
    platform::services().mounts = table;

    DiskVolumes volumes;
    const auto &list = volumes.volumes();
    struct Expected {
        const char *root;
        const char *name;
        uint64_t type;
        bool eject;
    };
    // The order follows mountinfo, and each name is the last path component, with / for the root.
    const Expected expected[] = {
        {"/", "/", VolumeDetail::Local, false},
        {"/media/u/My Stick", "My Stick", VolumeDetail::ExternalBus, true},
        {"/media/u/CDROM", "CDROM", VolumeDetail::CDorDVD, true},
        {"/mnt/nas", "nas", VolumeDetail::Network, true},
        {"/media/u/SD", "SD", VolumeDetail::Removable, true},
        {"/snap/core", "core", VolumeDetail::Local, false},
    };
    ASSERT_EQ(list.size(), std::size(expected)) << "proc and tmpfs are left out, so is a volume of size 0";
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].root);
        EXPECT_EQ(list[i].volRootDir, expected[i].root);
        EXPECT_EQ(list[i].volumeName.toStdString(), expected[i].name);
        EXPECT_EQ(list[i].volType, expected[i].type);
        EXPECT_EQ(list[i].canEject, expected[i].eject);
        EXPECT_EQ(list[i].bIsDefaultVol, i == 0);
        EXPECT_EQ(list[i].nTotalSize, 500107862016ull);
        // 500107862016 bytes shows as 500.11 GB and 123456789012 as 123.46 GB, with two decimals
        // each.
        EXPECT_EQ(list[i].totalSpace, QStringLiteral("500.11 GB"));
        EXPECT_EQ(list[i].freeSpace, QStringLiteral("123.46 GB"));
    }
    // The reference number is the mount id from mountinfo's first field.
    EXPECT_EQ(list[0].volRefNumber, 22);

    // Walks skip proc by its device; tmpfs holds users' files and is walked.
    const platform::PseudoFileSystems pseudo(*table);
    // 0:21 is the proc mount; the tmpfs at 0:30 and the disk at 8:1 are ordinary.
    EXPECT_TRUE(pseudo.contains(makedev(0, 21)));
    EXPECT_FALSE(pseudo.contains(makedev(0, 30)));
    EXPECT_FALSE(pseudo.contains(makedev(8, 1)));

    table->spaces.erase("/snap/core");
    // With /snap/core's space gone, a fresh request lists one volume fewer.
    EXPECT_EQ(volumes.allDiskVolumes().size(), std::size(expected) - 1) << "built again on request";
}

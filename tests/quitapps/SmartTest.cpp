/*
 * Tests the SMART temperature path. It covers raw-value decoding of 12-byte attribute entries and
 * SmartAttribute's parsing of a data block, where entries start at offset 2 with the id in byte 0
 * and six little-endian raw bytes from byte 5. It drives the reader's open, enable and read
 * sequence over a scripted FakeDevice whose Script the test rewrites between calls. It also pins
 * the command blocks, checks that a hwmon millidegree file becomes an attribute block, and follows
 * sysfs, udev and mountinfo to the disk under "/".
 */
#include "platform/AtaSmartDevice.h"
#include "platform/HwmonSmartDevice.h"
#include "platform/SmartDiskPath.h"
#include "quitapps/SmartAttribute.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

namespace {

using Block = platform::SmartDevice::Block;

std::array<uint8_t, 12> entry(uint8_t id, std::array<uint8_t, 6> raw)
{
    // Bytes other than the id and the raw value stay 0.
    std::array<uint8_t, 12> e{};
    e[0] = id;
    std::copy(raw.begin(), raw.end(), e.begin() + 5);
    return e;
}

// A data block with the given attribute entries in the first slots.
Block block(const std::vector<std::array<uint8_t, 12>> &entries)
{
    // Zeroed first, so unused slots carry id 0.
    Block b{};
    for (size_t k = 0; k < entries.size(); ++k)
        std::copy(entries[k].begin(), entries[k].end(), b.begin() + 2 + 12 * long(k));
    return b;
}

// Answers each command with the next scripted error code (0 when the script has run out)
// and hands out `data` on a successful read.
class FakeDevice : public platform::SmartDevice {
public:
    // Shared with the test, which changes codes and the block between calls and counts data reads.
    struct Script {
        std::deque<int> enable, data, thresholds;
        Block block{};
        int reads = 0;
    };
    explicit FakeDevice(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    int enableOperations() override { return next(script_->enable); }
    int readData(Block &b) override
    {
        ++script_->reads;
        // The block is copied even when an error code follows, so the reader must ignore data from
        // a failed read.
        b = script_->block;
        return next(script_->data);
    }
    int readThresholds(Block &b) override
    {
        // Filled with 0xEE so threshold bytes can never pass for attribute data.
        b.fill(0xEE);
        return next(script_->thresholds);
    }

private:
    static int next(std::deque<int> &codes)
    {
        // 0 means success, so an exhausted script succeeds from then on.
        if (codes.empty())
            return 0;
        const int code = codes.front();
        codes.pop_front();
        return code;
    }
    std::shared_ptr<Script> script_;
};

} // namespace

TEST(SmartRawValue, DecodeTable)
{
    struct Case {
        uint8_t id;
        std::array<uint8_t, 6> raw;
        int32_t decoded;
    };
    const Case cases[] = {
        {194, {0x2A, 0x10, 0x00, 0x32, 0x00, 0x00}, 42},  // only the lowest byte
        {194, {0xF6, 0x00, 0x00, 0x00, 0x00, 0x00}, -10}, // signed
        {190, {0x80, 0x01, 0, 0, 0, 0}, -128},
        {9, {0x10, 0x27, 0x00, 0x01, 0x00, 0x00}, 10000}, // low 24 bits
        {240, {0x01, 0x00, 0x00, 0x7F, 0, 0}, 1},
        {3, {0x34, 0x12, 0x56, 0, 0, 0}, 0x1234}, // low 16 bits
        {5, {0xFF, 0xFF, 0x01, 0, 0, 0}, 0xFFFF},
        {196, {0x02, 0x00, 0x09, 0, 0, 0}, 2},
        {12, {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB}, 0x12345678}, // low 32 bits
    };
    for (const Case &c : cases) {
        const auto e = entry(c.id, c.raw);
        EXPECT_EQ(ataFormatAttrRawValue(e.data()), c.decoded) << int(c.id);
    }
    const auto e = entry(1, {1, 2, 3, 4, 5, 6});
    // ataAttrRawValue keeps all six raw bytes, least significant first.
    EXPECT_EQ(ataAttrRawValue(e.data()), 0x060504030201u) << "little-endian 48 bits";
}

TEST(SmartRawValue, ParsesTheTableLaterEntriesWinAbsentIdsKeepTheirValue)
{
    ServicesScope scope;
    SmartAttribute reader([](const std::string &) { return nullptr; });
    // The reader needs no device to parse. Id 194 appears twice, and 45, the later one, wins. The
    // id 0 slot does not stop the scan, since id 9 after it still gives 10000.
    Block first = block({entry(194, {40, 0, 0, 0, 0, 0}), entry(0, {}), entry(9, {0x10, 0x27, 0, 0, 0, 0}),
                         entry(12, {7, 0, 0, 0, 0, 0}), entry(194, {45, 0, 0, 0, 0, 0})});
    // The last slot of the table counts too.
    std::array<uint8_t, 12> last = entry(12, {8, 0, 0, 0, 0, 0});
    std::copy(last.begin(), last.end(), first.begin() + 2 + 12 * 29);
    reader.printSmart(first.data());
    EXPECT_EQ(reader.getTemperature(), 45);
    EXPECT_EQ(reader.powerOnHours(), 10000u);
    // Id 12 at slot 3 holds 7 but slot 29 holds 8, and 8 wins.
    EXPECT_EQ(reader.powerCycleCount(), 8u);

    const Block noTemperature = block({entry(9, {1, 0, 0, 0, 0, 0})});
    // A block without id 194 leaves the temperature at 45 while id 9 is updated to 1.
    reader.printSmart(noTemperature.data());
    EXPECT_EQ(reader.getTemperature(), 45);
    EXPECT_EQ(reader.powerOnHours(), 1u);
}

TEST(SmartReader, StateMachineWithAFakeDevice)
{
    ServicesScope scope;
    auto script = std::make_shared<FakeDevice::Script>();
    script->block = block({entry(194, {38, 0, 0, 0, 0, 0})});
    // The first enable returns 5, and the script then runs out, so later calls succeed.
    script->enable = {5};
    std::vector<QString> heard;
    SmartAttribute reader([script](const std::string &name) {
        EXPECT_EQ(name, "disk0");
        return std::make_unique<FakeDevice>(script);
    });
    reader.setUpdateTemperature([&heard](const QString &text) { heard.push_back(text); });

    // The empty name reaches the opener as disk0. The enable failure is logged, no data is read,
    // and the temperature stays 0.
    reader.getSmartAttribute({});
    EXPECT_TRUE(reader.isOpened()) << "a failed enable still leaves the reader open for re-reads";
    EXPECT_EQ(script->reads, 0);
    EXPECT_EQ(reader.getTemperature(), 0);
    EXPECT_TRUE(
        scope.log->lines().contains("SMARTEnableDisableOperations failed with 5! /dev/disk0: Input/output error"));

    // Each readThresholds reads the data and reports the temperature when it is at least 1.
    reader.readThresholds();
    EXPECT_EQ(reader.getTemperature(), 38);
    EXPECT_EQ(heard, std::vector<QString>{"38"});

    script->block = block({entry(194, {50, 0, 0, 0, 0, 0})});
    script->data = {EIO};
    // The failed data read keeps 38, and the kept 38 is reported again, so heard grows to 2.
    reader.readThresholds();
    EXPECT_EQ(reader.getTemperature(), 38) << "a failed data read keeps the old values";
    EXPECT_EQ(heard.size(), 2u);

    script->thresholds = {EIO};
    reader.readThresholds();
    EXPECT_EQ(reader.getTemperature(), 0) << "a failed thresholds read resets the temperature";
    EXPECT_EQ(heard.size(), 2u) << "nothing is reported below 1 degree";

    script->block = block({entry(194, {0xF6, 0, 0, 0, 0, 0})});
    // -10 is decoded but, being below 1, not reported.
    reader.readThresholds();
    EXPECT_EQ(reader.getTemperature(), -10);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(SmartReader, WithoutADeviceNothingIsRead)
{
    ServicesScope scope;
    SmartAttribute reader([](const std::string &) { return nullptr; });
    // With no device, neither call reads anything, and the reader logs the device path with its
    // advice.
    reader.getSmartAttribute("disk0");
    reader.readThresholds();
    EXPECT_FALSE(reader.isOpened());
    EXPECT_EQ(reader.getTemperature(), 0);
    EXPECT_TRUE(scope.log->lines().contains(
        "Find this device's parent and try again: /dev/disk0 has no SMART data (No such device)"));
}

TEST(SmartDevice, CommandBlocksArePinned)
{
    using A = platform::AtaSmartDevice;
    // The three 16-byte command blocks are compared byte for byte, so any change in what cdb
    // builds fails here.
    const std::array<uint8_t, 16> readData{0x85, 0x08, 0x0E, 0, 0xD0, 0, 1, 0, 0, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0};
    const std::array<uint8_t, 16> thresholds{0x85, 0x08, 0x0E, 0, 0xD1, 0, 1, 0, 0, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0};
    const std::array<uint8_t, 16> enable{0x85, 0x06, 0x00, 0, 0xD8, 0, 0, 0, 0, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0};
    EXPECT_EQ(A::cdb(A::ReadData), readData);
    EXPECT_EQ(A::cdb(A::ReadThresholds), thresholds);
    EXPECT_EQ(A::cdb(A::EnableOperations), enable);
}

TEST(SmartDevice, HwmonReadingBecomesAttribute194)
{
    ServicesScope scope;
    TempTree sys;
    struct Case {
        const char *millidegrees;
        int32_t degrees;
    };
    // Trailing newline accepted; 41600 millidegrees rounds to 42, and -10000 gives -10.
    for (const Case &c : {Case{"42000\n", 42}, Case{"-10000", -10}, Case{"41600", 42}}) {
        platform::HwmonSmartDevice device(sys.file("temp1_input", c.millidegrees));
        Block data{};
        ASSERT_EQ(device.readData(data), 0);
        SmartAttribute parser([](const std::string &) { return nullptr; });
        parser.printSmart(data.data());
        EXPECT_EQ(parser.getTemperature(), c.degrees) << c.millidegrees;
    }
    // A missing file gives a non-zero error code.
    platform::HwmonSmartDevice missing(sys.path("none"));
    Block data{};
    EXPECT_NE(missing.readData(data), 0);
}

TEST(SmartDevice, SysfsResolution)
{
    TempTree sys;
    // sda2 holds "/" directly; dm-0 (over nvme0n1p3) holds it on the second machine.
    sys.file("devices/pci/ata1/block/sda/sda2/partition", "2");
    sys.file("devices/pci/ata1/block/sda/device/hwmon/hwmon3/temp1_input", "42000");
    sys.link("dev/block/8:2", "../../devices/pci/ata1/block/sda/sda2");
    sys.file("devices/pci/nvme/nvme0/nvme0n1/nvme0n1p3/partition", "3");
    sys.file("devices/pci/nvme/nvme0/hwmon1/temp1_input", "35000");
    sys.link("devices/pci/nvme/nvme0/nvme0n1/device", "..");
    sys.folder("devices/virtual/block/dm-0/slaves");
    sys.link("devices/virtual/block/dm-0/slaves/nvme0n1p3", "../../../../pci/nvme/nvme0/nvme0n1/nvme0n1p3");
    sys.link("dev/block/253:0", "../../devices/virtual/block/dm-0");
    sys.link("class/block/sda", "../../devices/pci/ata1/block/sda");

    const std::string sda = sys.path("devices/pci/ata1/block/sda");
    const std::string nvme = sys.path("devices/pci/nvme/nvme0/nvme0n1");
    // From a partition, wholeDisk climbs to its disk. From dm-0 it follows the slave to nvme0n1,
    // and an unknown 7:7 gives an empty path.
    EXPECT_EQ(platform::SmartDiskPath::wholeDisk(sys.root(), 8, 2), sda);
    EXPECT_EQ(platform::SmartDiskPath::wholeDisk(sys.root(), 253, 0), nvme);
    EXPECT_EQ(platform::SmartDiskPath::wholeDisk(sys.root(), 7, 7), "");
    // sda's sensor sits under device/hwmon. nvme0n1's device link points to its parent nvme0,
    // whose hwmon1 is directly under it.
    EXPECT_EQ(platform::SmartDiskPath::hwmonInput(sda), sda + "/device/hwmon/hwmon3/temp1_input");
    EXPECT_EQ(platform::SmartDiskPath::hwmonInput(nvme), nvme + "/device/hwmon1/temp1_input");

    const std::string mountInfo = sys.file("mountinfo", "22 1 0:5 / /proc rw - proc proc rw\n"
                                                        "25 1 253:0 / / rw,relatime - ext4 /dev/mapper/root rw\n"
                                                        "30 25 8:2 / /home rw - ext4 /dev/sda2 rw\n");
    // Only the mount of "/" counts, so 253:0 is chosen over /home on 8:2.
    EXPECT_EQ(platform::SmartDiskPath::rootDisk(mountInfo, sys.root()), nvme);

    platform::SmartDevice::Roots roots{mountInfo, sys.root(), sys.path("dev-nodes")};
    auto device = platform::SmartDevice::open("disk0", roots);
    ASSERT_TRUE(device);
    Block data{};
    // The block carries id 194 with 35 from the nvme sensor's 35000 in the first raw byte.
    ASSERT_EQ(device->readData(data), 0);
    EXPECT_EQ(data[2], 194);
    EXPECT_EQ(data[7], 35);
    EXPECT_TRUE(platform::SmartDevice::open("sda", roots)) << "a kernel name means itself";
    EXPECT_FALSE(platform::SmartDevice::open("disk1", roots));

    // An overlay root on 0:31 has no lower mounts to follow, so nothing opens.
    const std::string overlay = sys.file("mountinfo2", "25 1 0:31 / / rw - overlay overlay rw\n");
    EXPECT_FALSE(platform::SmartDevice::open("disk0", {overlay, sys.root(), sys.path("dev-nodes")}))
        << "no disk under an overlay root whose folders are out of view";
}

// Fedora's and openSUSE's btrfs, Ubuntu's ZFS, a live system's overlay.
TEST(SmartDevice, TheDiskUnderRootOnBtrfsZfsAndOverlay)
{
    TempTree sys;
    // Builds a partition under its disk, with its dev number and links from class/block and
    // dev/block.
    const auto partition = [&](const std::string &disk, const std::string &name, const std::string &device) {
        const std::string dir = "devices/pci/block/" + disk + "/" + name;
        sys.file(dir + "/partition", "1");
        sys.file(dir + "/dev", device + "\n");
        sys.link("class/block/" + name, "../../" + dir);
        sys.link("dev/block/" + device, "../../" + dir);
    };
    partition("sda", "sda1", "8:1");
    partition("sda", "sda2", "8:2");
    partition("sdb", "sdb1", "8:17");
    partition("sdc", "sdc1", "8:33");
    partition("nvme0n1", "nvme0n1p2", "259:2");
    partition("nvme0n1", "nvme0n1p3", "259:3");
    // dm-0 carries the mapper name luks-0f3c and sits over nvme0n1p3.
    sys.file("devices/virtual/block/dm-0/dm/name", "luks-0f3c\n");
    sys.file("devices/virtual/block/dm-0/dev", "253:0\n");
    sys.link("devices/virtual/block/dm-0/slaves/nvme0n1p3", "../../../../pci/block/nvme0n1/nvme0n1p3");
    sys.link("class/block/dm-0", "../../devices/virtual/block/dm-0");
    // One btrfs file system over two devices.
    sys.link("fs/btrfs/8a1e-77/devices/sda1", "../../../../devices/pci/block/sda/sda1");
    sys.link("fs/btrfs/8a1e-77/devices/nvme0n1p2", "../../../../devices/pci/block/nvme0n1/nvme0n1p2");
    // The udev records give sdb1 (b8:17) the zfs_member label rpool and sdc1 the label bpool. sda2
    // is also labelled rpool, but as ext4, so only sdb may match pool rpool.
    sys.file("udev/b8:17", "S:disk/by-label/rpool\nE:ID_FS_LABEL=rpool\nE:ID_FS_TYPE=zfs_member\n");
    sys.file("udev/b8:33", "E:ID_FS_LABEL=bpool\nE:ID_FS_TYPE=zfs_member\n");
    sys.file("udev/b8:2", "E:ID_FS_LABEL=rpool\nE:ID_FS_TYPE=ext4\n");

    const std::string sda = sys.path("devices/pci/block/sda"), sdb = sys.path("devices/pci/block/sdb");
    const std::string nvme = sys.path("devices/pci/block/nvme0n1");
    const std::string media =
        "20 1 8:2 / /media/rw rw - ext4 /dev/sda2 rw\n21 1 7:0 / /media/ro ro - squashfs /dev/loop0 ro\n";
    // btrfs is resolved by the named device, by the mapper name through dm-0's slave, or through
    // the fs/btrfs device list when the name matches nothing. ZFS is resolved by the pool name
    // before the first slash. An overlay follows its upperdir to the /media/rw mount on 8:2; paths
    // on no known mount, and network roots, give an empty path.
    const std::pair<const char *, std::pair<std::string, std::string>> cases[] = {
        {"ext4", {"25 1 8:2 / / rw - ext4 /dev/sda2 rw\n", sda}},
        {"btrfs", {"25 1 0:34 /@ / rw,relatime - btrfs /dev/nvme0n1p2 rw,subvol=/@\n", nvme}},
        {"btrfs on LUKS", {"25 1 0:34 /root / rw - btrfs /dev/mapper/luks-0f3c rw,subvol=/root\n", nvme}},
        {"btrfs named by no device", {"25 1 0:34 / / rw - btrfs /dev/root rw\n", nvme}},
        {"ZFS", {"25 1 0:40 / / rw - zfs rpool/ROOT/ubuntu_9q3c rw,xattr\n", sdb}},
        {"ZFS of an unknown pool", {"25 1 0:40 / / rw - zfs tank/root rw\n", ""}},
        {"overlay",
         {media
              + "30 1 0:50 / / rw - overlay overlay rw,lowerdir=/media/ro,upperdir=/media/rw/upper,"
                "workdir=/media/rw/work\n",
          sda}},
        {"overlay of a container",
         {"600 500 0:60 / / rw - overlay overlay rw,lowerdir=/var/lib/docker/overlay2/l/QX:/var/lib/docker/overlay2/l/RT,"
          "upperdir=/var/lib/docker/overlay2/4e1/diff,workdir=/var/lib/docker/overlay2/4e1/work\n",
          ""}},
        {"network", {"25 1 0:70 / / rw - nfs4 server:/export rw\n", ""}},
    };
    for (const auto &[what, c] : cases) {
        const std::string mountInfo = sys.file("mountinfo", c.first);
        EXPECT_EQ(platform::SmartDiskPath::rootDisk(mountInfo, sys.root(), sys.path("udev")), c.second) << what;
    }
}

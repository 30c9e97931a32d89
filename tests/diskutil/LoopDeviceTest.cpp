/*
 * Drives the command against the real system tools on a loop device backed by a 64 MiB image in a
 * temporary folder. It skips when not root, when a tool is missing, or when loop devices or mounts
 * are refused. SetUp attaches the image, formats its three partitions as ext4, FAT32 and exFAT,
 * and checks that a trial mount works. The host is the real system's, with its media roots and
 * mount base moved into the temporary folder. The one test lists, inspects, renames, erases with a
 * current and a stale UUID, unmounts, mounts and verifies, checking each effect with blkid or
 * info.
 */
#include "Console.h"
#include "DiskUtilCommand.h"
#include "ToolRunner.h"

#include "platform/PropertyList.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Every runner here gets this explicit folder list, since ToolRunner does not fall back to the
// caller's PATH.
const QStringList systemPath = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"),
                                QStringLiteral("/bin")};

// A 64 MiB image with three partitions on a loop device of its own. Whatever the test does,
// the destructor unmounts what is mounted from it and detaches it.
class LoopDisk {
public:
    // Constructing a LoopDisk touches nothing; the image only appears in attach().
    explicit LoopDisk(const QString &folder) : image_(folder + QStringLiteral("/disk.img")), tools_(systemPath) {}
    ~LoopDisk()
    {
        // An attach that failed before a loop node was stored leaves node empty, and there is
        // nothing to undo.
        if (node.empty())
            return;
        // Collects every mount whose source starts with '<node>p', that is, a partition of this
        // loop device.
        std::ifstream mountInfo("/proc/self/mountinfo");
        std::vector<std::string> points;
        for (std::string line; std::getline(mountInfo, line);) {
            std::istringstream fields(line);
            std::string field, point, source;
            // Reads at most five fields and keeps the last one read, which is the mount point.
            for (int i = 0; i < 5 && fields >> field; ++i)
                point = field;
            // Skips the optional fields up to the '-' separator.
            while (fields >> field && field != "-") {
            }
            // After '-' come the file-system type and then the mount source.
            fields >> field >> source;
            if (source.rfind(node + 'p', 0) == 0)
                points.push_back(point);
        }
        // Unmount failures are not checked, so teardown always goes on to the losetup -d detach.
        for (const std::string &point : points)
            tools_.run(QStringLiteral("umount"), {QStringLiteral("--"), QString::fromStdString(point)}, 30s);
        tools_.run(QStringLiteral("losetup"), {QStringLiteral("-d"), QString::fromStdString(node)}, 30s);
    }

    // Empty when attached; else why the machine would not let it be made.
    QString attach()
    {
        // Every tool SetUp or the test runs must exist on systemPath, or the test is skipped with
        // that tool named.
        for (const char *tool : {"sfdisk", "losetup", "partx", "blkid", "mount", "umount", "wipefs", "mkfs.ext4",
                                 "mkfs.vfat", "mkfs.exfat", "fsck.vfat", "fatlabel"}) {
            if (!tools_.has(QLatin1String(tool)))
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        }
        QFile file(image_);
        // 64 << 20 = 67108864 bytes, the 64 MiB image.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(64 << 20))
            return QStringLiteral("no image could be made");
        file.close();
        QTemporaryFile table;
        table.open();
        // A GPT script for sfdisk: partition 1 is 16 MiB of type linux, partition 2 is 24 MiB, and
        // partition 3 takes what is left; partitions 2 and 3 share the second type.
        table.write("label: gpt\nsize=16MiB, type=linux\nsize=24MiB, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n"
                    "type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n");
        table.close();
        QProcess sfdisk;
        // sfdisk reads the partition script from standard input, fed here from the temporary file.
        sfdisk.setStandardInputFile(table.fileName());
        sfdisk.start(QStringLiteral("/usr/sbin/sfdisk"), {QStringLiteral("-q"), image_});
        // The 30000 ms limit is 30 s; a timeout or a non-zero exit becomes the skip reason,
        // together with sfdisk's stderr.
        if (!sfdisk.waitForFinished(30000) || sfdisk.exitCode() != 0)
            return QStringLiteral("sfdisk failed: ") + QString::fromLocal8Bit(sfdisk.readAllStandardError());
        const ToolRunner::Result attached =
            tools_.run(QStringLiteral("losetup"),
                       {QStringLiteral("-f"), QStringLiteral("--show"), QStringLiteral("-P"), image_}, 30s);
        if (!attached.ok())
            return QStringLiteral("loop devices are refused: ") + attached.failure(QStringLiteral("losetup"));
        node = attached.out.trimmed().toStdString();
        // Anything other than a /dev/loop path counts as failure; node is cleared first so that
        // the destructor does nothing.
        if (node.rfind("/dev/loop", 0) != 0) {
            const QString said = QString::fromStdString(node);
            node.clear();
            return QStringLiteral("losetup answered ") + said;
        }
        // without udev the partition nodes may wait for an explicit scan
        if (!std::filesystem::exists(part(1)))
            tools_.run(QStringLiteral("partx"), {QStringLiteral("-a"), QString::fromStdString(node)}, 30s);
        // Partition 3 is the last one the script makes; if it is still missing after partx, the
        // test skips.
        if (!std::filesystem::exists(part(3)))
            return QStringLiteral("the loop device's partitions do not appear");
        // An empty string tells SetUp the device is ready.
        return {};
    }

    // Loop partition nodes put a 'p' before the number: /dev/loop3 gives /dev/loop3p2.
    std::string part(int number) const { return node + 'p' + std::to_string(number); }
    QString qpart(int number) const { return QString::fromStdString(part(number)); }

    // Empty until attach() stores the device path; the destructor does nothing while it is empty.
    std::string node;

private:
    QString image_;
    diskutil::ToolRunner tools_;
    using ToolRunner = diskutil::ToolRunner;
};

// What one in-process command run produced: its status and the two captured streams.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

} // namespace

// The real tools on a loop device this test made: never any other device.
class LoopDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp returns from SetUp, and the test body is not run.
        if (geteuid() != 0)
            GTEST_SKIP() << "loop devices and mounts need root";
        // Declared after tempFolder, loopDisk is destroyed first, so the device is unmounted and
        // detached before the folder holding the image is removed.
        loopDisk = std::make_unique<LoopDisk>(tempFolder.path());
        if (const QString why = loopDisk->attach(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        host = diskutil::Host::system(QString());
        // Media roots inside the temporary folder make the mounts this test creates count as
        // removable media rather than being refused.
        host.mediaRoots = {tempFolder.path().toStdString()};
        host.mountBase = tempFolder.path().toStdString() + "/media/root";
        std::filesystem::create_directories(host.mountBase);
        // The labels ONE, TWO and Three are what info, rename and the mount folder names are
        // checked against later.
        ASSERT_TRUE(tool("mkfs.ext4", {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-L"),
                                       QStringLiteral("ONE"), loopDisk->qpart(1)}));
        ASSERT_TRUE(tool("mkfs.vfat", {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"),
                                       QStringLiteral("TWO"), loopDisk->qpart(2)}));
        ASSERT_TRUE(tool("mkfs.exfat", {QStringLiteral("-L"), QStringLiteral("Three"), loopDisk->qpart(3)}));
        // A trial mount of partition 1 on a probe folder: where the kernel refuses mounts, the
        // test skips instead of failing.
        const std::string probe = tempFolder.path().toStdString() + "/probe";
        std::filesystem::create_directories(probe);
        if (!tool("mount", {loopDisk->qpart(1), QString::fromStdString(probe)}))
            GTEST_SKIP() << "mounts are refused here";
        ASSERT_TRUE(tool("umount", {QString::fromStdString(probe)}));
    }

    // Runs a system tool with a 60 s limit and reports only whether it succeeded.
    bool tool(const char *program, const QStringList &arguments)
    {
        return diskutil::ToolRunner(systemPath).run(QLatin1String(program), arguments, 60s).ok();
    }

    std::string blkid(int part, const char *tag)
    {
        // -p probes the device itself, and -s TAG -o value prints only that tag's value; an absent
        // tag gives an empty string.
        const auto result = diskutil::ToolRunner(systemPath)
                                .run(QStringLiteral("blkid"),
                                     {QStringLiteral("-p"), QStringLiteral("-s"), QLatin1String(tag),
                                      QStringLiteral("-o"), QStringLiteral("value"), loopDisk->qpart(part)},
                                     10s);
        return result.out.trimmed().toStdString();
    }

    ToolRun diskutil(const QStringList &arguments)
    {
        // Runs the command in-process on the test's host, capturing both streams rather than
        // printing them.
        std::ostringstream out, err;
        const diskutil::Console console{out, err};
        const int status = diskutil::DiskUtilCommand(host, console).run(arguments);
        return {status, out.str(), err.str()};
    }

    QVariantMap info(int part)
    {
        const ToolRun run = diskutil({QStringLiteral("info"), QStringLiteral("-plist"), loopDisk->qpart(part)});
        // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions returning
        // void; a failed run is reported and the map is still returned.
        EXPECT_EQ(run.status, 0) << run.err;
        return platform::PropertyList::fromData(QByteArray::fromStdString(run.out)).toMap();
    }

    QTemporaryDir tempFolder;
    std::unique_ptr<LoopDisk> loopDisk;
    diskutil::Host host;
};

TEST_F(LoopDeviceTest, ListInfoRenameEraseMountVerify)
{
    // substr(5) drops '/dev/', so /dev/loop3 becomes loop3, the DeviceIdentifier used in the list
    // output.
    const QString kname = QString::fromStdString(loopDisk->node.substr(5));
    const ToolRun list = diskutil({QStringLiteral("list"), QStringLiteral("-plist")});
    ASSERT_EQ(list.status, 0) << list.err;
    QVariantMap disk;
    for (const QVariant &entry : platform::PropertyList::fromData(QByteArray::fromStdString(list.out))
                                     .toMap()
                                     .value(QStringLiteral("AllDisksAndPartitions"))
                                     .toList()) {
        // Picks this test's disk out of every disk on the machine; if it is absent, disk stays
        // empty and the checks below fail.
        if (entry.toMap().value(QStringLiteral("DeviceIdentifier")) == kname)
            disk = entry.toMap();
    }
    EXPECT_EQ(disk.value(QStringLiteral("BusProtocol")), QStringLiteral("Disk Image"));
    EXPECT_EQ(disk.value(QStringLiteral("Content")), QStringLiteral("GUID_partition_scheme"));
    ASSERT_EQ(disk.value(QStringLiteral("Partitions")).toList().size(), 3) << list.out;

    const QVariantMap one = info(1);
    EXPECT_EQ(one.value(QStringLiteral("FilesystemName")), QStringLiteral("ext4"));
    EXPECT_EQ(one.value(QStringLiteral("VolumeName")), QStringLiteral("ONE"));
    // 16 << 20 is the 16 MiB given to partition 1 in the sfdisk script.
    EXPECT_EQ(one.value(QStringLiteral("TotalSize")).toLongLong(), 16 << 20);
    EXPECT_EQ(info(2).value(QStringLiteral("FilesystemName")), QStringLiteral("MS-DOS FAT32"));
    EXPECT_EQ(info(3).value(QStringLiteral("FilesystemName")), QStringLiteral("ExFAT"));

    ToolRun run = diskutil({QStringLiteral("rename"), loopDisk->qpart(2), QStringLiteral("RENAMED")});
    EXPECT_EQ(run.status, 0) << run.err;
    // blkid reads the label straight from the device, independent of the command's own output.
    EXPECT_EQ(blkid(2, "LABEL"), "RENAMED");

    // Erasing checks that the device still holds the volume that was listed, and mounts the
    // new one (as ext4: the kernels of test machines may lack FAT and exFAT).
    const QString uuid = info(3).value(QStringLiteral("DiskUUID")).toString();
    // The UUID read just before still matches, so the erase goes ahead, and the new volume is
    // mounted under mountBase by its label.
    run = diskutil({QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid"), uuid, QStringLiteral("ext4"),
                    QStringLiteral("Fresh"), loopDisk->qpart(3)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(blkid(3, "TYPE"), "ext4");
    EXPECT_EQ(blkid(3, "LABEL"), "Fresh");
    const QVariantMap fresh = info(3);
    EXPECT_EQ(fresh.value(QStringLiteral("MountPoint")).toString().toStdString(), host.mountBase + "/Fresh") << run.err;
    EXPECT_GT(fresh.value(QStringLiteral("FreeSpace")).toLongLong(), 0);
    // The same UUID is now stale, because partition 3 holds the new ext4 volume, so status 4 is
    // expected and the label must still be Fresh.
    run = diskutil({QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid"), uuid, QStringLiteral("ExFAT"),
                    QStringLiteral("Again"), loopDisk->qpart(3)});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(blkid(3, "LABEL"), "Fresh");

    // A disk with a mounted volume is not erased whole.
    run = diskutil({QStringLiteral("eraseVolume"), QStringLiteral("ExFAT"), QStringLiteral("X"),
                    QString::fromStdString(loopDisk->node)});
    // Status 4 because partition 3 is still mounted from the erase above.
    EXPECT_EQ(run.status, 4) << run.err;

    // Unmounting also has to remove the folder the erase mounted into.
    run = diskutil({QStringLiteral("unmount"), loopDisk->qpart(3)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(info(3).value(QStringLiteral("MountPoint")), QString());
    EXPECT_FALSE(std::filesystem::exists(host.mountBase + "/Fresh"));

    // The mount folder is named after the volume label ONE.
    run = diskutil({QStringLiteral("mount"), loopDisk->qpart(1)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(info(1).value(QStringLiteral("MountPoint")).toString().toStdString(), host.mountBase + "/ONE");
    // unmount is given the mount point here rather than the device.
    run = diskutil({QStringLiteral("unmount"), QString::fromStdString(host.mountBase + "/ONE")});
    EXPECT_EQ(run.status, 0) << run.err;

    // Checks the renamed FAT volume, which is not mounted at this point.
    run = diskutil({QStringLiteral("verifyvolume"), loopDisk->qpart(2)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("fsck.fat"), std::string::npos) << run.out; // the checker's own lines come first
    EXPECT_NE(run.out.find("Finished: no problems found on " + loopDisk->part(2)), std::string::npos) << run.out;
}

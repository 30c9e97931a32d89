/*
 * Carries out the volume verbs (mount, unmount, eject, rename, erase, reformat and check) by
 * running system tools through ToolRunner on devices from a loaded SystemState, reporting on the
 * console and returning Done, Failed, Refused or NeedsUnmount. Mounting goes through mountFolder,
 * which picks or makes an empty folder under the user's mount base; unmounting undoes a device's
 * mounts last first and removes emptied folders under that base. Erase and check confirm with
 * blkid that the device still holds the expected UUID before unmounting or changing anything. The
 * ByUdisks variants hand mount, unmount and power-off to udisksctl.
 */
#include "VolumeActions.h"

#include "DeviceGuard.h"
#include "VolumeDescription.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace diskutil {

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

QString node(const BlockDevice &device)
{
    return qs(device.node());
}

bool isExt(const std::string &fsType)
{
    return fsType == "ext2" || fsType == "ext3" || fsType == "ext4";
}

bool isMountable(const BlockDevice &device)
{
    // Swap, LUKS containers and any type containing _member, such as LVM2_member, are refused.
    return device.hasFileSystem() && device.fsType != "swap" && device.fsType != "crypto_LUKS"
           && device.fsType != "LVM2_member" && device.fsType.find("_member") == std::string::npos;
}

// A real, empty folder that nothing is mounted on can take the volume.
bool usableFolder(const std::string &path, bool &exists)
{
    struct stat st {};
    // A missing path counts as usable, with exists false so the caller creates it; under lstat a
    // link is not a directory and is refused.
    exists = lstat(path.c_str(), &st) == 0;
    if (!exists)
        return true;
    std::error_code error;
    // A directory whose contents cannot be listed makes is_empty report an error, which also
    // refuses it.
    return S_ISDIR(st.st_mode) && std::filesystem::is_empty(path, error) && !error;
}

} // namespace

bool VolumeActions::canMake(const QString &type)
{
    // reformat checks this before calling erase, whose last branch builds ext4 for any name not
    // matched before it.
    return type == QLatin1String("MS-DOS FAT32") || type == QLatin1String("ExFAT") || type == QLatin1String("NTFS")
           || type == QLatin1String("ext4");
}

bool VolumeActions::run(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit) const
{
    const ToolRunner::Result result = tools_.run(program, arguments, limit);
    // The failure is reported here in one line, so callers only test the result.
    if (!result.ok())
        console_.complain(result.failure(program));
    return result.ok();
}

std::string VolumeActions::mountFolder(const BlockDevice &device) const
{
    // Named after the label, else the UUID, else the kernel name; slashes and control characters
    // become underscores so the name stays one path component, e.g. label a/b gives a_b.
    std::string name = device.label.empty() ? (device.uuid.empty() ? device.kname : device.uuid) : device.label;
    for (char &c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    // "." and ".." would name the base itself or its parent, so they fall back to the kernel name.
    if (name == "." || name == "..")
        name = device.kname;
    std::error_code error;
    if (!std::filesystem::is_directory(host_.mountBase, error)) {
        // A base made here is given to root with the user's group and mode 0750; if the mode or
        // owner cannot be set, no folder is offered at all.
        std::filesystem::create_directories(host_.mountBase, error);
        // the user's own volumes, out of other users' sight
        if (chmod(host_.mountBase.c_str(), 0750) != 0 || chown(host_.mountBase.c_str(), 0, host_.groupId) != 0)
            return {};
    }
    // Up to 100 candidates, name, name1 up to name99; a non-empty or non-folder path, or one
    // something is mounted on, moves on to the next number.
    for (int number = 0; number < 100; ++number) {
        const std::string path = host_.mountBase + '/' + name + (number ? std::to_string(number) : std::string());
        bool exists = false;
        bool mounted = false;
        if (!usableFolder(path, exists))
            continue;
        // The live mount table is read again for each candidate, not the snapshot in state_, so a
        // mount made since load is seen.
        for (const auto &mount : host_.mounts->mounts())
            mounted = mounted || mount.root == path;
        if (mounted)
            continue;
        // Only a folder this call creates gets mode 0755; an existing empty folder is reused as it
        // is.
        if (!exists && mkdir(path.c_str(), 0755) != 0)
            return {};
        return path;
    }
    return {};
}

int VolumeActions::mount(const BlockDevice &device) const
{
    if (!isMountable(device)) {
        console_.complain(node(device) + QStringLiteral(" has no file system that can be mounted"));
        return Failed;
    }
    const std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
    // Mounted anywhere already counts as done; the first mount in table order is shown.
    if (!mounts.empty()) {
        console_.say(node(device) + QStringLiteral(" is already mounted at ") + qs(mounts.front().root));
        return Done;
    }
    return mountFresh(device);
}

int VolumeActions::mountFresh(const BlockDevice &device) const
{
    const std::string folder = mountFolder(device);
    if (folder.empty()) {
        console_.complain(QStringLiteral("no folder could be made for ") + node(device) + QStringLiteral(" in ")
                          + qs(host_.mountBase));
        return Failed;
    }
    // nosuid and nodev always; for vfat, exfat and ntfs the uid and gid options make the acting
    // user the owner of the files.
    QString options = QStringLiteral("nosuid,nodev");
    if (device.fsType == "vfat" || device.fsType == "exfat" || device.fsType == "ntfs")
        options += QStringLiteral(",uid=%1,gid=%2").arg(host_.userId).arg(host_.groupId);
    if (device.readOnly)
        options += QStringLiteral(",ro");
    if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), options, QStringLiteral("--"), node(device), qs(folder)},
             120s)) {
        // The folder is removed again after a failed mount; rmdir removes it only while it is
        // empty.
        rmdir(folder.c_str());
        return Failed;
    }
    console_.say(QStringLiteral("Mounted ") + node(device) + QStringLiteral(" at ") + qs(folder));
    return Done;
}

bool VolumeActions::unmountAll(const BlockDevice &device) const
{
    std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
    // Mounts are undone last first, so one stacked on an earlier mount goes before it; the first
    // failure stops the rest.
    for (auto mount = mounts.rbegin(); mount != mounts.rend(); ++mount) {
        if (!run(QStringLiteral("umount"), {QStringLiteral("--"), qs(mount->root)}, 120s))
            return false;
        // only the folders mount made: empty ones in the user's media folder
        if (mount->root.rfind(host_.mountBase + '/', 0) == 0)
            rmdir(mount->root.c_str());
    }
    return true;
}

bool VolumeActions::unmountTree(const BlockDevice &device) const
{
    // Children are unmounted before their parent; a failure stops the walk, and whatever was
    // unmounted stays so.
    for (const BlockDevice &child : device.children) {
        if (!unmountTree(child))
            return false;
    }
    return unmountAll(device);
}

int VolumeActions::unmount(const BlockDevice &device) const
{
    if (state_.mountsOf(device).empty()) {
        console_.say(node(device) + QStringLiteral(" is not mounted"));
        return Done;
    }
    if (!unmountAll(device))
        return Failed;
    console_.say(QStringLiteral("Unmounted ") + node(device));
    return Done;
}

int VolumeActions::eject(const BlockDevice &device) const
{
    // Eject acts on the whole disk, so naming a partition unmounts every volume on its disk and
    // ejects the disk.
    const BlockDevice &disk = state_.wholeDisk(device);
    if (!unmountTree(disk))
        return Failed;
    if (!run(QStringLiteral("eject"), {QStringLiteral("--"), node(disk)}, 60s))
        return Failed;
    console_.say(QStringLiteral("Ejected ") + node(disk));
    return Done;
}

int VolumeActions::rename(const BlockDevice &device, const QString &name) const
{
    QString tool;
    // The label tool follows the type; any other type, btrfs or swap say, leaves tool empty and
    // gets a complaint.
    if (device.fsType == "vfat")
        tool = QStringLiteral("fatlabel");
    else if (device.fsType == "exfat")
        tool = QStringLiteral("exfatlabel");
    else if (isExt(device.fsType))
        tool = QStringLiteral("e2label");
    else if (device.fsType == "ntfs")
        tool = QStringLiteral("ntfslabel");
    if (tool.isEmpty()) {
        console_.complain(node(device) + QStringLiteral(" holds no volume that can be renamed")
                          + (device.hasFileSystem()
                                 ? QStringLiteral(" (") + VolumeDescription::fileSystemName(device) + QLatin1Char(')')
                                 : QString()));
        return Failed;
    }
    // The node is an absolute path and the name was checked not to start with a dash, so
    // neither can be read as an option by the label tools that take no "--".
    if (!run(tool, {node(device), name}, 60s))
        return Failed;
    console_.say(QStringLiteral("Renamed ") + node(device) + QStringLiteral(" to ") + name);
    return Done;
}

bool VolumeActions::holdsVolume(const BlockDevice &device, const QString &expectUuid) const
{
    // An empty expectation skips the probe, as reformat and a check without a UUID do.
    if (expectUuid.isEmpty())
        return true;
    const ToolRunner::Result probe = tools_.run(
        QStringLiteral("blkid"),
        {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"), QStringLiteral("--"), node(device)},
        10s);
    BlockDevice now;
    // The UUID is read fresh from the device, not from the snapshot; if blkid fails, now stays
    // empty and any expected UUID mismatches.
    if (probe.ok())
        now.applyProbe(probe.out);
    // The file-system UUID wins; the partition UUID counts only when there is none.
    const std::string &held = now.uuid.empty() ? now.partUuid : now.uuid;
    if (expectUuid.compare(qs(held), Qt::CaseInsensitive) == 0)
        return true;
    console_.complain(node(device) + QStringLiteral(" no longer holds the volume with UUID ") + expectUuid
                      + QStringLiteral(" (it holds ") + (now.uuid.empty() ? QStringLiteral("none") : qs(now.uuid))
                      + QStringLiteral("); nothing was changed"));
    return false;
}

int VolumeActions::erase(const BlockDevice &device, const QString &type, const QString &name,
                         const QString &expectUuid) const
{
    // Only a device without children is erased, so a disk with partitions must be erased one
    // partition at a time.
    if (!device.children.empty()) {
        console_.complain(node(device) + QStringLiteral(" holds other volumes; erase one of them instead"));
        return Refused;
    }
    // Checked before anything is unmounted: a device that holds another volume by now is left
    // exactly as it is.
    if (!holdsVolume(device, expectUuid))
        return Refused;
    if (!unmountAll(device))
        return Failed;
    console_.say(QStringLiteral("Erasing ") + node(device) + QStringLiteral(" as ") + type);
    // wipefs -a clears the old signatures before the new file system is made.
    if (!run(QStringLiteral("wipefs"), {QStringLiteral("-a"), QStringLiteral("-q"), QStringLiteral("--"), node(device)},
             60s))
        return Failed;
    QString maker;
    QStringList arguments;
    // made describes the new volume, with the new label and type and no UUID, so mountFresh names
    // its folder after the label, else the kernel name.
    BlockDevice made = device;
    made.label = name.toStdString();
    made.uuid.clear();
    if (type == QLatin1String("MS-DOS FAT32")) {
        maker = QStringLiteral("mkfs.vfat");
        arguments = {QStringLiteral("-F"), QStringLiteral("32")};
        if (device.type != "part")
            arguments << QStringLiteral("-I"); // a stick without a partition table
        if (!name.isEmpty())
            arguments << QStringLiteral("-n") << name;
        arguments << QStringLiteral("--") << node(device);
        made.fsType = "vfat";
    } else if (type == QLatin1String("ExFAT")) {
        maker = QStringLiteral("mkfs.exfat");
        if (!name.isEmpty())
            arguments << QStringLiteral("-L") << name;
        arguments << QStringLiteral("--") << node(device);
        made.fsType = "exfat";
    } else if (type == QLatin1String("NTFS")) {
        maker = QStringLiteral("mkfs.ntfs");
        arguments << QStringLiteral("-Q");
        if (!name.isEmpty())
            arguments << QStringLiteral("-L") << name;
        arguments << node(device); // takes no "--"; the node is an absolute path
        made.fsType = "ntfs";
    } else {
        maker = QStringLiteral("mkfs.ext4");
        arguments << QStringLiteral("-F") << QStringLiteral("-q");
        if (!name.isEmpty())
            arguments << QStringLiteral("-L") << name;
        arguments << QStringLiteral("--") << node(device);
        made.fsType = "ext4";
    }
    // Making a file system on a large device can take long, hence the 30 minute limit.
    if (!run(maker, arguments, 30min))
        return Failed;
    console_.say(QStringLiteral("Erased ") + node(device) + QStringLiteral(" as ") + type
                 + (name.isEmpty() ? QString() : QStringLiteral(" named ") + name));
    // The fresh volume is mounted; a failure here leaves the erase done and is only reported.
    mountFresh(made);
    return Done;
}

int VolumeActions::reformat(const BlockDevice &device) const
{
    // Type and label are kept: an ext4 volume labelled Data is erased as ext4 named Data.
    QString type = VolumeDescription::fileSystemName(device);
    if (!canMake(type)) {
        console_.complain((type.isEmpty() ? node(device) + QStringLiteral(" has no file system")
                                          : type + QStringLiteral(" volumes cannot be made on this system"))
                          + QStringLiteral("; erase it with one of the types eraseVolume offers"));
        return Failed;
    }
    // No expected UUID is passed, so holdsVolume does not probe.
    return erase(device, type, qs(device.label), {});
}

VolumeActions::MountedCheck VolumeActions::mountedCheck(const BlockDevice &device, const std::string &root) const
{
    // Both read the mounted volume through the kernel and change nothing.
    if (device.fsType == "btrfs" && tools_.has(QStringLiteral("btrfs")))
        return {QStringLiteral("btrfs"),
                {QStringLiteral("scrub"), QStringLiteral("start"), QStringLiteral("-B"), QStringLiteral("-r"),
                 QStringLiteral("--"), qs(root)}};
    if (device.fsType == "xfs" && tools_.has(QStringLiteral("xfs_scrub")))
        return {QStringLiteral("xfs_scrub"), {QStringLiteral("-n"), QStringLiteral("--"), qs(root)}};
    return {};
}

bool VolumeActions::verifiesWithoutRight(const BlockDevice &device) const
{
    const std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
    // True when the device is mounted and no mounted check applies; checkMounted then only reports
    // and runs no tool.
    return !mounts.empty() && mountedCheck(device, mounts.front().root).tool.isEmpty();
}

int VolumeActions::checkMounted(const BlockDevice &device, const std::string &root) const
{
    const MountedCheck mounted = mountedCheck(device, root);
    if (mounted.tool.isEmpty()) {
        // A checker run on a mounted volume reports the changes in flight as damage.
        const QString type =
            device.hasFileSystem() ? VolumeDescription::fileSystemName(device) : QStringLiteral("this");
        // DeviceGuard decides whether the device could be detached; a reason makes the answer
        // Refused instead of a request to unmount.
        const QString why = DeviceGuard(state_, host_).refusal(device, DeviceGuard::Use::Detach);
        if (!why.isEmpty()) {
            console_.complain(
                QStringLiteral("%1 volumes are verified only while unmounted, and %2 cannot be unmounted: %3")
                    .arg(type, node(device), why));
            return Refused;
        }
        console_.say(
            QStringLiteral("Finished: Verify needs %1 unmounted: %2 volumes are checked only while nothing uses them")
                .arg(node(device), type));
        return NeedsUnmount;
    }
    console_.say(QStringLiteral("Checking %1 while mounted at %2").arg(node(device), qs(root)));
    const ToolRunner::Result result =
        tools_.run(mounted.tool, mounted.arguments, 3h,
                   [this](const QByteArray &line, bool) { Console::write(console_.out, line); });
    if (result.ok()) {
        console_.say(QStringLiteral("Finished: no problems found on ") + node(device));
        return Done;
    }
    // A checker that ran and exited non-zero is read as problems found; not starting or running
    // out of time means nothing was checked.
    if (!result.started || result.timedOut) {
        console_.say(QStringLiteral("Finished: ") + node(device) + QStringLiteral(" could not be checked: ")
                     + result.failure(mounted.tool));
        return Failed;
    }
    console_.say(QStringLiteral("Finished: %1 reported problems on %2 (exit status %3); repair it")
                     .arg(mounted.tool, node(device))
                     .arg(result.exitCode));
    return Failed;
}

int VolumeActions::check(const BlockDevice &device, bool repair, const QString &expectUuid, bool unmountFirst) const
{
    const std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
    // Repair always unmounts; unmountFirst asks the same of a read-only check; a device not
    // mounted goes straight to the offline checkers.
    const bool unmounts = repair || unmountFirst;
    if (!unmounts && !mounts.empty())
        return checkMounted(device, mounts.front().root);
    QString tool;
    QStringList arguments;
    if (device.fsType == "vfat") {
        tool = QStringLiteral("fsck.vfat");
        arguments << (repair ? QStringLiteral("-a") : QStringLiteral("-n")) << QStringLiteral("--");
    } else if (device.fsType == "exfat") {
        tool = QStringLiteral("fsck.exfat");
        arguments << (repair ? QStringLiteral("-y") : QStringLiteral("-n")) << QStringLiteral("--");
    } else if (isExt(device.fsType)) {
        tool = QStringLiteral("fsck.ext4");
        // ext2 and ext3 go through fsck.ext4 as well; -f checks even a volume marked clean.
        arguments << QStringLiteral("-f") << (repair ? QStringLiteral("-y") : QStringLiteral("-n"))
                  << QStringLiteral("--");
    } else if (device.fsType == "ntfs") {
        tool = QStringLiteral("ntfsfix"); // takes no "--"; the node is an absolute path
        arguments << (repair ? QStringLiteral("-d") : QStringLiteral("-n"));
    }
    if (tool.isEmpty()) {
        console_.complain(node(device) + QStringLiteral(" holds no volume that can be checked")
                          + (device.hasFileSystem()
                                 ? QStringLiteral(" (") + VolumeDescription::fileSystemName(device) + QLatin1Char(')')
                                 : QString()));
        return Failed;
    }
    arguments << node(device);
    // The tool is settled before the UUID probe, so an unsupported type fails without touching the
    // device, and the probe comes before any unmount.
    if (!holdsVolume(device, expectUuid))
        return Refused;
    if (unmounts && !unmountAll(device))
        return Failed;
    const ToolRunner::Result result =
        tools_.run(tool, arguments, 3h, [this](const QByteArray &line, bool) { Console::write(console_.out, line); });
    int status = Failed;
    // The status is read in fsck's terms: 0 clean, 1 to 3 errors corrected (success only when
    // repairing), 4 to 7 left uncorrected, 8 and above a failure to run; e.g. exit 1 from a
    // read-only check reports problems.
    if (!result.ok() && (!result.started || result.timedOut || result.exitCode >= 8)) {
        console_.say(QStringLiteral("Finished: ") + node(device) + QStringLiteral(" could not be checked: ")
                     + result.failure(tool));
    } else if (result.exitCode == 0) {
        console_.say(QStringLiteral("Finished: no problems found on ") + node(device));
        status = Done;
    } else if (repair && result.exitCode < 4) {
        console_.say(QStringLiteral("Finished: ") + node(device) + QStringLiteral(" was repaired"));
        status = Done;
    } else {
        console_.say(QStringLiteral("Finished: ") + node(device)
                     + (repair ? QStringLiteral(" could not be repaired (%1 exit status %2)")
                               : QStringLiteral(" has problems (%1 exit status %2); repair it"))
                           .arg(tool)
                           .arg(result.exitCode));
    }
    // A device mounted before the check is mounted again in a fresh folder whatever the outcome;
    // one that was not stays unmounted.
    if (unmounts && !mounts.empty())
        mountFresh(device);
    return status;
}

int VolumeActions::mountByUdisks(const BlockDevice &device) const
{
    const ToolRunner::Result result =
        tools_.run(QStringLiteral("udisksctl"), {QStringLiteral("mount"), QStringLiteral("-b"), node(device)}, 120s);
    if (!result.ok()) {
        console_.complain(result.failure(QStringLiteral("udisksctl")));
        return Failed;
    }
    console_.say(QString::fromLocal8Bit(result.out).trimmed());
    return Done;
}

int VolumeActions::unmountByUdisks(const BlockDevice &device) const
{
    if (state_.mountsOf(device).empty()) {
        console_.say(node(device) + QStringLiteral(" is not mounted"));
        return Done;
    }
    if (!run(QStringLiteral("udisksctl"), {QStringLiteral("unmount"), QStringLiteral("-b"), node(device)}, 120s))
        return Failed;
    console_.say(QStringLiteral("Unmounted ") + node(device));
    return Done;
}

int VolumeActions::ejectByUdisks(const BlockDevice &device) const
{
    const BlockDevice &disk = state_.wholeDisk(device);
    std::vector<const BlockDevice *> mounted;
    // collect lists children before their parents, so partitions are unmounted before the disk.
    std::function<void(const BlockDevice &)> collect = [&](const BlockDevice &at) {
        for (const BlockDevice &child : at.children)
            collect(child);
        if (!state_.mountsOf(at).empty())
            mounted.push_back(&at);
    };
    collect(disk);
    for (const BlockDevice *volume : mounted) {
        if (!run(QStringLiteral("udisksctl"), {QStringLiteral("unmount"), QStringLiteral("-b"), node(*volume)}, 120s))
            return Failed;
    }
    // A rom drive is opened with eject; any other disk is powered off through udisksctl once its
    // volumes are unmounted.
    const bool ok = disk.type == "rom" ? run(QStringLiteral("eject"), {QStringLiteral("--"), node(disk)}, 60s)
                                       : run(QStringLiteral("udisksctl"),
                                             {QStringLiteral("power-off"), QStringLiteral("-b"), node(disk)}, 60s);
    if (!ok)
        return Failed;
    console_.say(QStringLiteral("Ejected ") + node(disk));
    return Done;
}

} // namespace diskutil

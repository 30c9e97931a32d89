/*
 * Builds a throwaway machine for the diskutil tests out of one fixture folder. A temporary
 * directory holds a bin folder of shell scripts that stand in for disk tools. The Host is pointed
 * at that folder, at the fixture's mountinfo, space, swaps and fstab files, and at a mount base
 * inside the temporary directory. The lsblk script prints the fixture's JSON; every other script
 * appends its name and arguments to one shared log and replays whatever answer() last stored for
 * it. run() hands the Host to DiskUtilCommand and keeps its two streams, while log() and changes()
 * read the shared log back.
 */
#include "FakeMachine.h"

#include "BlockDevice.h"
#include "Console.h"
#include "DiskUtilCommand.h"

#include <QFile>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

// Each name here becomes a logging script in the bin folder; with lsblk, these scripts are what
// the command can find, since searchPath holds only that folder.
const char *const fakeTools[] = {"blkid",      "mount",     "umount",     "eject",     "wipefs",     "mkfs.vfat",
                                 "mkfs.exfat", "mkfs.ext4", "mkfs.ntfs",  "fsck.vfat", "fsck.exfat", "fsck.ext4",
                                 "ntfsfix",    "fatlabel",  "exfatlabel", "e2label",   "ntfslabel",  "pkexec",
                                 "udisksctl",  "btrfs",     "xfs_scrub"};

// Writes a /bin/sh script; the stream is a temporary, so the file is flushed and closed at the end
// of that statement, before chmod marks it executable.
void writeScript(const std::string &path, const std::string &body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

// Free space by mount point, the rest from the fixture's mountinfo.
class FixtureMounts : public platform::LinuxMountTable {
public:
    // Mount points come from the fixture's mountinfo through the base class; each line of the
    // space file ends in two numbers that fill Space in member order. Example: '/media/u/Windows
    // Data 64000000 0' gives the key '/media/u/Windows Data' with 64000000 and then 0.
    FixtureMounts(const std::string &mountInfo, const std::string &spaceFile) : LinuxMountTable(mountInfo)
    {
        std::ifstream in(spaceFile);
        for (std::string line; std::getline(in, line);) {
            // the mount point may hold blanks: the two numbers come last
            const size_t freeAt = line.rfind(' ');
            // Starting at freeAt - 1 skips the last blank, so this finds the blank in front of the
            // first number.
            const size_t totalAt = line.rfind(' ', freeAt - 1);
            spaces_[line.substr(0, totalAt)] = {std::stoull(line.substr(totalAt + 1, freeAt - totalAt - 1)),
                                                std::stoull(line.substr(freeAt + 1))};
        }
    }
    // Answers only for roots named in the space file; any other root returns false and leaves
    // space untouched.
    bool space(const std::string &root, Space &space) const override
    {
        const auto found = spaces_.find(root);
        if (found == spaces_.end())
            return false;
        space = found->second;
        return true;
    }

private:
    // Keyed by the exact mount-point text from the space file, with no normalising, so a lookup
    // must match it byte for byte.
    std::map<std::string, Space> spaces_;
};

// Flattens the lsblk tree depth-first into a map from each device's node() to its major and minor,
// so nested partitions and holders are found too; a repeated node keeps the last entry seen.
void collectNodes(const std::vector<diskutil::BlockDevice> &devices, std::map<std::string, diskutil::Host::Node> &nodes)
{
    for (const diskutil::BlockDevice &device : devices) {
        nodes[device.node()] = {diskutil::Host::Node::BlockDevice, device.major, device.minor};
        collectNodes(device.children, nodes);
    }
}

} // namespace

FakeMachine::FakeMachine(const std::string &fixture)
{
    const std::string root = dir_.path().toStdString();
    // DISKUTIL_FIXTURES is a string-literal macro naming the fixtures folder; the fixture name is
    // a subfolder of it.
    const std::string source = std::string(DISKUTIL_FIXTURES) + '/' + fixture;
    bin_ = root + "/bin";
    std::filesystem::create_directories(bin_ + "/answers");
    // lsblk logs 'lsblk ' plus its arguments, the prefix changes() drops, and then prints the
    // fixture JSON whatever it was asked.
    writeScript(bin_ + "/lsblk", "echo \"lsblk $*\" >> '" + root + "/log'\n/bin/cat '" + source + "/lsblk.json'\n");
    for (const char *tool : fakeTools) {
        const std::string answers = bin_ + "/answers/" + tool;
        writeScript(bin_ + '/' + tool,
                    "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf ' %s' \"$a\"; done; echo; } >> '" + root
                        + "/log'\n" + "/bin/cat '" + answers + ".out' 2>/dev/null\nexit $(/bin/cat '" + answers
                        + ".status' 2>/dev/null || echo 0)\n");
    }

    host.searchPath = {QString::fromStdString(bin_)};
    host.mounts = std::make_shared<FixtureMounts>(source + "/mountinfo", source + "/space");
    host.swaps = source + "/swaps";
    host.fstab = source + "/fstab";
    // Mounts land inside the temporary directory; tests build the expected mount paths from this
    // value.
    host.mountBase = root + "/media/u";
    std::filesystem::create_directories(host.mountBase);
    // These ids show up as uid=1000,gid=1000 in the mount options the fake mount is expected to
    // log.
    host.userId = 1000;
    host.groupId = 1000;
    host.administrator = true;
    // Only its text matters: the fake pkexec logs it as the program it was asked to run.
    host.self = QStringLiteral("/opt/pumicor/libexec/pumicor/diskutil");

    // The same JSON the fake lsblk prints is parsed here, so inspect() agrees with what the
    // command will list.
    QFile json(QString::fromStdString(source + "/lsblk.json"));
    json.open(QIODevice::ReadOnly);
    std::vector<diskutil::BlockDevice> devices;
    diskutil::parseLsblk(json.readAll(), devices);
    std::map<std::string, diskutil::Host::Node> nodes;
    collectNodes(devices, nodes);
    const diskutil::Host real = diskutil::Host::system(host.self);
    // Paths the fixture names report as block devices with the fixture's numbers; anything else
    // goes to the real machine's inspect. The lambda holds its own copies of the map and the real
    // Host, so it outlives this constructor's locals.
    host.inspect = [nodes, real](const std::string &path) {
        const auto found = nodes.find(path);
        return found != nodes.end() ? found->second : real.inspect(path);
    };
}

// Overwrites both answer files, so the latest call holds for every later run of that tool; the
// status is written as decimal text that the script's exit reads.
void FakeMachine::answer(const std::string &tool, const std::string &output, int status)
{
    std::ofstream(bin_ + "/answers/" + tool + ".out") << output;
    std::ofstream(bin_ + "/answers/" + tool + ".status") << status;
}

// Each call runs a fresh DiskUtilCommand over the same host and replaces out and err with just
// this run's output, while the log keeps every run so far.
int FakeMachine::run(const QStringList &arguments)
{
    std::ostringstream outStream;
    std::ostringstream errStream;
    const diskutil::Console console{outStream, errStream};
    const int status = diskutil::DiskUtilCommand(host, console).run(arguments);
    out = outStream.str();
    err = errStream.str();
    return status;
}

std::vector<std::string> FakeMachine::log() const
{
    std::vector<std::string> lines;
    // Before any tool has run, the file does not exist and the result is empty.
    std::ifstream in(dir_.path().toStdString() + "/log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FakeMachine::changes() const
{
    std::vector<std::string> lines;
    for (const std::string &line : log()) {
        // rfind(prefix, 0) can only match at position 0, so this is a starts-with test: 'udisksctl
        // status' is kept, while any line that starts with 'lsblk ' or 'blkid ' is dropped.
        if (line.rfind("lsblk ", 0) != 0 && line.rfind("blkid ", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

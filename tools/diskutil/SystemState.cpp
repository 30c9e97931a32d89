/*
 * Reads one snapshot of the machine: lsblk's JSON tree, filled in by blkid where lsblk left a
 * device blank and by the kernel mount table for types, then /proc/swaps and fstab. load must run
 * before any lookup, since every lookup walks entries_, a flat depth-first list of pointers into
 * devices_, each paired with its top-level disk. Device paths, mapper and LVM names and fstab tags
 * are all reduced to a kernel or mapper name and matched against that list. resolve turns a
 * command-line argument into one listed device or an error message.
 */
#include "SystemState.h"

#include "ToolRunner.h"

#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace diskutil {

namespace {

bool sameId(const std::string &a, const std::string &b)
{
    // An empty id never matches, so devices without a UUID are not taken for each other; case is
    // ignored, so ABCD-1234 matches abcd-1234.
    return !a.empty() && QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    // A prefix longer than the text compares unequal, so it simply returns false.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Fills in what lsblk could not read (no udev database, say) by probing the device itself.
void probeUnknown(BlockDevice &device, const ToolRunner &tools)
{
    for (BlockDevice &child : device.children)
        probeUnknown(child, tools);
    // Children are probed first; a device is skipped when it already has a file-system or
    // partition-table type, or has size 0, leaving nothing to read.
    if (device.hasFileSystem() || !device.ptType.empty() || device.size == 0)
        return;
    const ToolRunner::Result probe = tools.run(QStringLiteral("blkid"),
                                               {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export"),
                                                QStringLiteral("--"), QString::fromStdString(device.node())},
                                               10s);
    // A failing blkid leaves the device as lsblk gave it, and the failure is not reported.
    if (probe.ok())
        device.applyProbe(probe.out);
}

} // namespace

bool SystemState::load(const Host &host, const ToolRunner &tools, SystemState &state, QString &error)
{
    const ToolRunner::Result listing =
        tools.run(QStringLiteral("lsblk"),
                  {QStringLiteral("-J"), QStringLiteral("-b"), QStringLiteral("-o"), lsblkColumns()}, 20s);
    // Only lsblk can fail the load; missing or unreadable swaps and fstab files just leave those
    // lists empty.
    if (!listing.ok()) {
        error = listing.failure(QStringLiteral("lsblk"));
        return false;
    }
    if (!parseLsblk(listing.out, state.devices_)) {
        error = QStringLiteral("lsblk gave output that could not be read");
        return false;
    }
    for (BlockDevice &device : state.devices_)
        probeUnknown(device, tools);
    // entries_ is built only after probing, which changes devices in place without changing their
    // number, so the pointers it stores stay valid.
    state.entries_.clear();
    for (const BlockDevice &device : state.devices_)
        state.index(device, device);

    // typeFromMounts runs after index because it goes through mountsOf, which resolves mount
    // sources through entries_.
    state.mounts_ = host.mounts->mounts();
    for (BlockDevice &device : state.devices_)
        state.typeFromMounts(device);
    std::ifstream swaps(host.swaps);
    std::string line;
    // The first line of /proc/swaps is a column header; from each later line only the first field,
    // the swap path with mount-table escapes, is kept.
    std::getline(swaps, line); // header
    while (std::getline(swaps, line)) {
        std::istringstream fields(line);
        std::string path;
        if (fields >> path)
            state.swaps_.push_back(platform::MountTable::unescape(path));
    }
    std::ifstream fstab(host.fstab);
    while (std::getline(fstab, line)) {
        std::istringstream fields(line);
        std::string source;
        // Blank lines give no field and are skipped, and a first field starting with '#' marks a
        // comment; the source is unescaped but the line is kept as read, for fstabEntry to return.
        if (fields >> source && source[0] != '#')
            state.fstab_.emplace_back(platform::MountTable::unescape(source), line);
    }
    return true;
}

void SystemState::typeFromMounts(BlockDevice &device) const
{
    for (BlockDevice &child : device.children)
        typeFromMounts(child);
    // Depth first, children before the device; a type already known from lsblk or blkid is kept,
    // and otherwise the first mount with a non-empty type supplies it.
    if (device.hasFileSystem())
        return;
    // Mounted, yet neither lsblk nor blkid could read it (no udev database, not root): the
    // kernel's mount table still knows its type.
    for (const Mount &mount : mountsOf(device)) {
        if (!mount.fsType.empty()) {
            device.fsType = mount.fsType;
            return;
        }
    }
}

// Each device is added before its children and top is passed down unchanged, so every partition or
// mapped volume below a disk records that disk as its top.
void SystemState::index(const BlockDevice &device, const BlockDevice &top)
{
    entries_.push_back({&device, &top});
    for (const BlockDevice &child : device.children)
        index(child, top);
}

const BlockDevice *SystemState::byKernelName(const std::string &kname) const
{
    for (const Entry &entry : entries_) {
        if (entry.device->kname == kname)
            return entry.device;
    }
    return nullptr;
}

const BlockDevice *SystemState::byDevicePath(const std::string &path) const
{
    // Examples: /dev/sda2 gives sda2, /dev/mapper/vg-root gives vg-root, /dev/vg-data/root gives
    // vg--data-root; a path with more slashes, or under /dev/disk/, is compared as it stands and
    // so finds no name.
    if (!startsWith(path, "/dev/"))
        return nullptr;
    std::string rest = path.substr(5);
    if (startsWith(rest, "mapper/"))
        rest = rest.substr(7);
    // /dev/<vg>/<lv> is the mapper name <vg>-<lv>, with dashes inside either name doubled
    if (const size_t slash = rest.find('/');
        slash != std::string::npos && rest.find('/', slash + 1) == std::string::npos && !startsWith(rest, "disk/")) {
        auto doubled = [](std::string part) {
            // After the insert the original dash sits at at+1, so the search resumes at at+2, past
            // both; a-b-c becomes a--b--c.
            for (size_t at = 0; (at = part.find('-', at)) != std::string::npos; at += 2)
                part.insert(at, "-");
            return part;
        };
        rest = doubled(rest.substr(0, slash)) + '-' + doubled(rest.substr(slash + 1));
    }
    for (const Entry &entry : entries_) {
        // Either the kernel name, such as dm-0, or the name lsblk shows, such as vg-root, counts.
        if (entry.device->kname == rest || entry.device->name == rest)
            return entry.device;
    }
    return nullptr;
}

const BlockDevice *SystemState::bySource(const std::string &source) const
{
    // Each tag pairs the fstab prefix with the matching udev link folder, so UUID=abcd and
    // /dev/disk/by-uuid/abcd are looked up the same way.
    static const std::pair<const char *, const char *> tags[] = {{"UUID=", "/dev/disk/by-uuid/"},
                                                                 {"PARTUUID=", "/dev/disk/by-partuuid/"},
                                                                 {"LABEL=", "/dev/disk/by-label/"},
                                                                 {"PARTLABEL=", "/dev/disk/by-partlabel/"}};
    for (size_t kind = 0; kind < std::size(tags); ++kind) {
        std::string value;
        if (startsWith(source, tags[kind].first))
            value = source.substr(std::string(tags[kind].first).size());
        else if (startsWith(source, tags[kind].second))
            value = source.substr(std::string(tags[kind].second).size());
        else
            continue;
        // Surrounding quotes are dropped: LABEL="My Disk" looks for the label My Disk.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        for (const Entry &entry : entries_) {
            const BlockDevice &device = *entry.device;
            // UUIDs compare without case, labels exactly; an empty value matches no device.
            const bool match = kind == 0   ? sameId(device.uuid, value)
                               : kind == 1 ? sameId(device.partUuid, value)
                               : kind == 2 ? !value.empty() && device.label == value
                                           : !value.empty() && device.partLabel == value;
            if (match)
                return &device;
        }
        // Once a tag form has matched, an unknown value gives nullptr instead of falling through
        // to the path lookup.
        return nullptr;
    }
    // A source without a tag, such as /dev/sda1, goes through byDevicePath.
    return byDevicePath(source);
}

std::vector<SystemState::Mount> SystemState::mountsOf(const BlockDevice &device) const
{
    std::vector<Mount> found;
    for (const Mount &mount : mounts_) {
        // btrfs reports an anonymous device number; its source still names the device
        const BlockDevice *source = byDevicePath(mount.source);
        // A mount belongs to the device when its device numbers match or its source resolves to a
        // device with the same kernel name; the result keeps mount-table order.
        if ((mount.major == device.major && mount.minor == device.minor) || (source && source->kname == device.kname))
            found.push_back(mount);
    }
    return found;
}

bool SystemState::swapInUse(const BlockDevice &device) const
{
    // Compared by kernel name, so /dev/dm-1 and the matching /dev/mapper name in swaps both count
    // for the same device.
    for (const std::string &path : swaps_) {
        const BlockDevice *swap = byDevicePath(path);
        if (swap && swap->kname == device.kname)
            return true;
    }
    return false;
}

std::string SystemState::fstabEntry(const BlockDevice &device) const
{
    // The first fstab line whose source resolves to this device's kernel name is returned.
    for (const auto &[source, line] : fstab_) {
        const BlockDevice *named = bySource(source);
        if (named && named->kname == device.kname)
            return line;
    }
    return {};
}

const BlockDevice &SystemState::wholeDisk(const BlockDevice &device) const
{
    // Matched by address, so device must be a reference into this state's devices_; any other
    // object, a copy for instance, gets itself back.
    for (const Entry &entry : entries_) {
        if (entry.device == &device)
            return *entry.top;
    }
    return device;
}

const BlockDevice *SystemState::resolve(const std::string &argument, const Host &host, QString &error) const
{
    const QString shown = QString::fromStdString(argument);
    if (argument.empty()) {
        error = QStringLiteral("no device was given");
        return nullptr;
    }
    if (argument[0] == '/') {
        std::string point = argument;
        // Trailing slashes are trimmed but "/" is kept, so /media/u/stick/ matches the mount point
        // /media/u/stick.
        while (point.size() > 1 && point.back() == '/')
            point.pop_back();
        for (const Entry &entry : entries_) {
            // A mount point is tried before the node is inspected, so a folder argument gives the
            // device mounted there, the first in entries_ order.
            for (const Mount &mount : mountsOf(*entry.device)) {
                if (mount.root == point)
                    return entry.device;
            }
        }
        // inspect does not follow links, so a /dev/disk/by-* link or any other symlink is refused
        // here.
        const Host::Node node = host.inspect(argument);
        switch (node.kind) {
        case Host::Node::Missing:
            error = shown + QStringLiteral(": no such device");
            return nullptr;
        case Host::Node::Link:
            error = shown + QStringLiteral(": is a symbolic link; give the device node itself");
            return nullptr;
        case Host::Node::Other:
            error = shown + QStringLiteral(": is not a block device");
            return nullptr;
        case Host::Node::BlockDevice:
            for (const Entry &entry : entries_) {
                // Matched by device numbers, so a node under any name finds the lsblk entry for
                // that device.
                if (entry.device->major == node.major && entry.device->minor == node.minor)
                    return entry.device;
            }
            error = shown + QStringLiteral(": is a block device that lsblk does not list");
            return nullptr;
        }
    }
    // A bare name goes through byDevicePath, so sda1, mapper/vg-root and vg/root all resolve.
    if (const BlockDevice *named = byDevicePath("/dev/" + argument))
        return named;
    const BlockDevice *found = nullptr;
    for (const Entry &entry : entries_) {
        if ((sameId(entry.device->uuid, argument) || sameId(entry.device->partUuid, argument))
            && (!found || found->kname != entry.device->kname)) {
            if (found) {
                error = shown + QStringLiteral(": more than one device has this UUID; give the device node");
                return nullptr;
            }
            found = entry.device;
        }
    }
    if (!found)
        error = shown + QStringLiteral(": no such device");
    return found;
}

} // namespace diskutil

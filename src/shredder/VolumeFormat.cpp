/*
 * Finds a path's file system from the mount table: the longest mount root that contains the
 * resolved path wins. A FUSE block mount's device is then asked through a probe, lsblk by default.
 */
#include "shredder/VolumeFormat.h"

#include "platform/DisplayPath.h"
#include "platform/MountTable.h"
#include "platform/ProgramRunner.h"

#include <QFile>

#include <climits>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds lsblkTimeLimit{5000};

bool isUnder(const std::string &path, const std::string &root)
{
    if (root == "/")
        return true;
    // A match must end at a separator: root "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not
    // "/mnt/ab".
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

} // namespace

std::string VolumeFormat::typeOf(const std::string &path, const platform::MountTable &table, const DeviceProbe &probe)
{
    char resolved[PATH_MAX];
    // Links are resolved so that the mount which really holds the file is found; if resolving
    // fails, the path is used as given.
    const std::string real = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    const platform::MountTable::Mount *best = nullptr;
    const auto mounts = table.mounts();
    for (const auto &mount : mounts) {
        // The last of several mounts on one point is the one in use.
        if (isUnder(real, mount.root) && (!best || mount.root.size() >= best->root.size()))
            best = &mount;
    }
    if (!best)
        return {};
    // An empty probe leaves the answer as "fuseblk".
    if (best->fsType == "fuseblk" && probe)
        return probe(best->source);
    return best->fsType;
}

bool VolumeFormat::isNTFS(const std::string &path, const platform::MountTable &mounts, const DeviceProbe &probe)
{
    const std::string type = typeOf(path, mounts, probe);
    return type.find("ntfs") != std::string::npos || type.find("NTFS") != std::string::npos;
}

std::string VolumeFormat::lsblk(const std::string &device)
{
    platform::ProgramRunner::Options options;
    options.limit = lsblkTimeLimit;
    const platform::ProgramRunner::Result result =
        platform::ProgramRunner::run("lsblk", {"-no", "FSTYPE", "--", platform::displayPath(device)}, options);
    return result.ok() ? result.out.trimmed().toStdString() : std::string();
}

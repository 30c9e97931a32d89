/*
 * Doubles for the platform's mount table and standard folders. FakeMountTable answers from the
 * volumes a test added and keeps pseudo mounts out of mounts(). FakeFolders builds user roots
 * inside a TempTree, adds the volume "/" and installs both doubles into platform::services();
 * apply() reinstalls the folders from the current roots.
 */
#include "support/FakeFolders.h"

#include "platform/Services.h"
#include "support/TempTree.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

void FakeMountTable::add(const std::string &root, const std::string &fsType, Disk disk)
{
    Volume volume;
    // Each volume takes its id, minor and source from its index: the first is id 20, minor 0,
    // /dev/fake0; the second is id 21, minor 1, so disk() can tell them apart.
    volume.mount.id = int(volumes.size()) + 20;
    volume.mount.major = 8;
    volume.mount.minor = unsigned(volumes.size());
    volume.mount.root = root;
    volume.mount.fsType = fsType;
    volume.mount.source = "/dev/fake" + std::to_string(volumes.size());
    volume.space = {1000000000, 500000000};
    volume.disk = disk;
    volumes.push_back(volume);
}

void FakeMountTable::addPseudo(const std::string &root, const std::string &fsType)
{
    struct stat st {};
    // A folder that cannot be stat'ed adds nothing, silently.
    if (::stat(root.c_str(), &st) != 0)
        return;
    Mount mount;
    mount.id = 100 + int(pseudo.size());
    // These are the folder's real device numbers, so code that compares a file's st_dev with the
    // mount table matches this entry.
    mount.major = major(st.st_dev);
    mount.minor = minor(st.st_dev);
    mount.root = root;
    mount.fsType = fsType;
    mount.source = fsType;
    pseudo.push_back(mount);
}

std::vector<platform::MountTable::Mount> FakeMountTable::mounts() const
{
    std::vector<Mount> list;
    for (const Volume &volume : volumes)
        list.push_back(volume.mount);
    return list;
}

bool FakeMountTable::space(const std::string &root, Space &space) const
{
    for (const Volume &volume : volumes)
        if (volume.mount.root == root) {
            space = volume.space;
            return true;
        }
    return false;
}

platform::MountTable::Disk FakeMountTable::disk(unsigned major, unsigned minor) const
{
    for (const Volume &volume : volumes)
        if (volume.mount.major == major && volume.mount.minor == minor)
            return volume.disk;
    return {};
}

FakeFolders::FakeFolders(const TempTree &tree) : mounts(std::make_shared<FakeMountTable>())
{
    roots.userName = "u";
    roots.uid = 1000;
    roots.home = tree.path("home/u");
    roots.cacheHome = roots.home + "/.cache";
    roots.dataHome = roots.home + "/.local/share";
    roots.dataDirs = {tree.path("system/usr/local/share"), tree.path("system/usr/share")};
    roots.configHome = roots.home + "/.config";
    roots.stateHome = roots.home + "/.local/state";
    roots.configDirs = {tree.path("system/etc/xdg")};
    roots.downloadDir = roots.home + "/Downloads";
    roots.tmpDir = tree.path("tmp");
    roots.systemRoot = tree.path("system");
    // Unlike the other roots, these are absolute paths outside the tree.
    roots.externalVolumeRoots = {"/media/u", "/run/media/u", "/mnt"};
    mounts->add("/");
    apply();
    // The table is shared, so volumes a test adds later show up without reinstalling it.
    platform::services().mounts = mounts;
}

void FakeFolders::apply()
{
    platform::services().folders = std::make_shared<platform::StandardFolders>(roots);
}

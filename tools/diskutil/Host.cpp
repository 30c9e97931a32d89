/*
 * Builds the live Host: a fixed tool search path, the Linux mount table, the user the run acts for
 * with that user's group and media folder, and a node inspector built on lstat so a link is
 * reported rather than followed. insideMediaRoots tells whether a mount point lies strictly below
 * one of the configured roots.
 */
#include "Host.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace diskutil {

namespace {

Host::Node inspectNode(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return {};
    // lstat reports the link itself, so a symlink to a block device is classed Link here, never as
    // the device it points at.
    if (S_ISLNK(st.st_mode))
        return {Host::Node::Link};
    if (!S_ISBLK(st.st_mode))
        return {Host::Node::Other};
    // major and minor come from st_rdev, the device the node stands for, not the file system that
    // holds the node.
    return {Host::Node::BlockDevice, major(st.st_rdev), minor(st.st_rdev)};
}

uid_t actingUser()
{
    for (const char *variable : {"PKEXEC_UID", "SUDO_UID"}) {
        const char *value = std::getenv(variable);
        // The variables count only when the real user is root; for an ordinary caller they are
        // ignored and its own uid is returned.
        if (value && *value && getuid() == 0)
            return static_cast<uid_t>(std::strtoul(value, nullptr, 10));
    }
    return getuid();
}

} // namespace

Host Host::system(const QString &self)
{
    Host host;
    host.searchPath = {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/sbin"),
                       QStringLiteral("/usr/bin"),        QStringLiteral("/sbin"),          QStringLiteral("/bin")};
    host.mounts = std::make_shared<platform::LinuxMountTable>();
    const uid_t user = actingUser();
    const passwd *entry = getpwuid(user);
    host.userId = user;
    // Without a passwd entry the uid serves as group id and as folder name, e.g. uid 1000 gives
    // /media/1000.
    host.groupId = entry ? entry->pw_gid : user;
    host.mountBase = "/media/" + std::string(entry ? entry->pw_name : std::to_string(user));
    host.administrator = geteuid() == 0;
    host.self = self;
    host.inspect = inspectNode;
    return host;
}

bool Host::insideMediaRoots(const std::string &mountPoint) const
{
    for (const std::string &root : mediaRoots) {
        // Needs a slash right after the root and at least one character past it: with root /media,
        // /media/usb matches, while /media, /media/ and /mediax/usb do not.
        if (mountPoint.size() > root.size() + 1 && mountPoint.compare(0, root.size(), root) == 0
            && mountPoint[root.size()] == '/')
            return true;
    }
    return false;
}

} // namespace diskutil

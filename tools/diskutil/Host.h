#pragma once

#include "platform/MountTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diskutil {

// What the tool sees of the machine. The real one reads the live system; tests give
// fixture files, a folder of fake tools and a stand-in for the device nodes.
struct Host {
    struct Node {
        enum Kind { Missing, Link, BlockDevice, Other } kind = Missing;
        unsigned major = 0;
        unsigned minor = 0;
    };

    QStringList searchPath;                             // the only folders tools are taken from
    std::shared_ptr<const platform::MountTable> mounts; // mountinfo and statvfs
    std::string swaps = "/proc/swaps";
    std::string fstab = "/etc/fstab";
    // Volumes mounted below these belong to the user; anything mounted elsewhere is the system's.
    std::vector<std::string> mediaRoots{"/media", "/run/media", "/mnt"};
    std::string mountBase; // where mount puts a volume: /media/<user>/<label>
    unsigned userId = 0;
    unsigned groupId = 0;
    bool administrator = false;
    QString self; // this program, started again through pkexec for the verbs that need root
    std::function<Node(const std::string &path)> inspect; // lstat: never follows a link

    // The running system; the user is the one pkexec or sudo acted for, else the caller.
    static Host system(const QString &self);
    bool insideMediaRoots(const std::string &mountPoint) const;
};

} // namespace diskutil

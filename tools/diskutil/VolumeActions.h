#pragma once

#include "BlockDevice.h"
#include "Console.h"
#include "Host.h"
#include "SystemState.h"
#include "ToolRunner.h"

#include <QString>

namespace diskutil {

// The verbs that change a volume, carried out with the system's tools. Each returns an exit
// status and has said what happened on the console. The caller has already resolved the
// device and asked DeviceGuard; these run with the administrator right, except where the
// udisks daemon serves an ordinary user.
class VolumeActions {
public:
    VolumeActions(const SystemState &state, const Host &host, const ToolRunner &tools, const Console &console)
        : state_(state), host_(host), tools_(tools), console_(console)
    {
    }

    // The file-system types eraseVolume can make.
    static bool canMake(const QString &type);

    int mount(const BlockDevice &device) const;
    int unmount(const BlockDevice &device) const;
    int eject(const BlockDevice &device) const;
    int rename(const BlockDevice &device, const QString &name) const;
    int erase(const BlockDevice &device, const QString &type, const QString &name, const QString &expectUuid) const;
    int reformat(const BlockDevice &device) const;
    // Verify or repair. A repair, or a verify told to `unmountFirst`, unmounts the volume,
    // checks it and mounts it again; any other verify of a mounted volume runs the check its
    // file system offers for mounted volumes, or says that it needs the volume unmounted.
    int check(const BlockDevice &device, bool repair, const QString &expectUuid = {}, bool unmountFirst = false) const;
    // A verify of a mounted volume that only says it needs the volume unmounted: no right needed.
    bool verifiesWithoutRight(const BlockDevice &device) const;

    // The same verbs through the udisks daemon, for a user without the right.
    int mountByUdisks(const BlockDevice &device) const;
    int unmountByUdisks(const BlockDevice &device) const;
    int ejectByUdisks(const BlockDevice &device) const;

private:
    struct MountedCheck {
        QString tool;
        QStringList arguments;
    };
    // The check a file system offers while mounted at `root`; no tool when there is none here.
    MountedCheck mountedCheck(const BlockDevice &device, const std::string &root) const;
    int checkMounted(const BlockDevice &device, const std::string &root) const;
    // Whether the device still holds the volume with that UUID; says so when not.
    bool holdsVolume(const BlockDevice &device, const QString &expectUuid) const;
    // Mounts without asking whether it is mounted already: for a volume this run unmounted.
    int mountFresh(const BlockDevice &device) const;
    bool unmountAll(const BlockDevice &device) const;
    bool unmountTree(const BlockDevice &device) const;
    std::string mountFolder(const BlockDevice &device) const;
    bool run(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit) const;

    const SystemState &state_;
    const Host &host_;
    const ToolRunner &tools_;
    const Console &console_;
};

} // namespace diskutil

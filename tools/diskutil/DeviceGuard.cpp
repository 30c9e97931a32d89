/*
 * Decides whether a verb may touch a device by walking the target and every device built on it,
 * depth first. The first reason found is returned as a sentence naming the target and, if
 * different, the held device. systemUse gives one device's own reason, checked in this order:
 * root, /boot or /home mounted on it; a mount outside the removable-media folders; swap in use; an
 * fstab entry. Change additionally refuses mounted descendants and read-only targets.
 */
#include "DeviceGuard.h"

namespace diskutil {

namespace {

QString node(const BlockDevice &device)
{
    return QString::fromStdString(device.node());
}

} // namespace

QString DeviceGuard::systemUse(const BlockDevice &device) const
{
    const std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
    // The mount points are the outer loop, so a device mounted at both /home and / is reported as
    // holding the root file system.
    for (const char *point : {"/", "/boot", "/home"}) {
        for (const SystemState::Mount &mount : mounts) {
            if (mount.root == point)
                return mount.root == "/" ? QStringLiteral("holds the root file system")
                                         : QStringLiteral("holds ") + QString::fromStdString(mount.root);
        }
    }
    // Any mount not under the host's media roots is refused, whatever its path.
    for (const SystemState::Mount &mount : mounts) {
        if (!host_.insideMediaRoots(mount.root))
            return QStringLiteral("is mounted at ") + QString::fromStdString(mount.root)
                   + QStringLiteral(", outside the removable-media folders");
    }
    if (state_.swapInUse(device))
        return QStringLiteral("is swap in use");
    // The fstab listing is checked last, so a device is refused even when it is not mounted.
    if (!state_.fstabEntry(device).empty())
        return QStringLiteral("is listed in ") + QString::fromStdString(host_.fstab);
    return {};
}

QString DeviceGuard::heldRefusal(const BlockDevice &target, const BlockDevice &device, Use use) const
{
    const bool isTarget = &device == &target;
    if (const QString why = systemUse(device); !why.isEmpty())
        return isTarget ? node(device) + QLatin1Char(' ') + why
                        : node(target) + QStringLiteral(" holds ") + node(device) + QStringLiteral(", which ") + why;
    // Under Change, a descendant mounted inside the media folders is still refused, with a hint to
    // unmount it. The target's own mount there is not refused here.
    if (use == Use::Change && !isTarget) {
        const std::vector<SystemState::Mount> mounts = state_.mountsOf(device);
        if (!mounts.empty())
            return node(target) + QStringLiteral(" holds ") + node(device) + QStringLiteral(", mounted at ")
                   + QString::fromStdString(mounts.front().root) + QStringLiteral("; unmount it first");
    }
    // Children are searched in order, and the first non-empty reason ends the walk.
    for (const BlockDevice &child : device.children) {
        if (const QString why = heldRefusal(target, child, use); !why.isEmpty())
            return why;
    }
    return {};
}

QString DeviceGuard::refusal(const BlockDevice &target, Use use) const
{
    if (const QString why = heldRefusal(target, target, use); !why.isEmpty())
        return why;
    // Read-only is judged only on the target and only after everything it holds has passed.
    if (use == Use::Change && target.readOnly)
        return node(target) + QStringLiteral(" is read-only");
    return {};
}

} // namespace diskutil

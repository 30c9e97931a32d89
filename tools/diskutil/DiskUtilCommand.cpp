/*
 * Runs one diskutil command line. run looks up the verb in a rule table, splits options from
 * positionals and checks their count and the volume name, then loads SystemState. list is answered
 * straight from that state. Every other verb first resolves its device, and changing verbs (or
 * verify with --unmount) are checked by DeviceGuard. An administrator run dispatches to
 * VolumeActions. Otherwise mount, unmount and eject go through udisks when it answers, some
 * verifies run without the right, and everything else re-runs this program through pkexec. The
 * result is one of Console's exit statuses.
 */
#include "DiskUtilCommand.h"

#include "DeviceGuard.h"
#include "SystemState.h"
#include "ToolRunner.h"
#include "VolumeActions.h"
#include "VolumeDescription.h"

#include "platform/PropertyList.h"

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace diskutil {

namespace {

enum class Verb { List, Info, Mount, Unmount, Eject, Rename, Erase, Reformat, Verify, Repair };

// One row per verb drives three things: finding the verb by name, the exact positional count, and
// the usage text.
struct VerbRule {
    QString name;
    Verb verb;
    int positionals;
    const char *arguments; // as the usage text writes them
    // False for verify, but a verify with --unmount is still checked by the guard.
    bool mayChange;        // checked by DeviceGuard
};

const std::vector<VerbRule> &verbs()
{
    // The usage text lists the verbs in this order. eraseVolume's three positionals are type, name
    // and device, in that order.
    static const std::vector<VerbRule> rules = {
        {QStringLiteral("list"), Verb::List, 0, "[-plist]", false},
        {QStringLiteral("info"), Verb::Info, 1, "[-plist] <device>", false},
        {QStringLiteral("mount"), Verb::Mount, 1, "<device>", false},
        {QStringLiteral("unmount"), Verb::Unmount, 1, "<device>", true},
        {QStringLiteral("eject"), Verb::Eject, 1, "<device>", true},
        {QStringLiteral("rename"), Verb::Rename, 2, "<device> <name>", true},
        {QStringLiteral("eraseVolume"), Verb::Erase, 3, "[--expect-uuid <uuid>] <type> <name> <device>", true},
        {QStringLiteral("reformat"), Verb::Reformat, 1, "<device>", true},
        {QStringLiteral("verifyvolume"), Verb::Verify, 1, "[--unmount] [--expect-uuid <uuid>] <device>", false},
        {QStringLiteral("repairvolume"), Verb::Repair, 1, "[--expect-uuid <uuid>] <device>", true},
    };
    return rules;
}

// A name reaches the tools as an argument of its own; still, a line break would garble
// every listing that shows it and a leading dash reads as an option to tools without "--".
QString nameProblem(const QString &name, bool mayBeEmpty)
{
    // Only eraseVolume accepts an empty name; rename passes false.
    if (name.isEmpty() && !mayBeEmpty)
        return QStringLiteral("the volume name is empty");
    if (name.startsWith(QLatin1Char('-')))
        return QStringLiteral("a volume name must not start with \"-\"");
    for (const QChar c : name) {
        // Other_Control covers line feeds, tabs and the other C0 and C1 controls.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("a volume name must not hold line breaks or other control characters");
    }
    return {};
}

bool udisksAnswers(const ToolRunner &tools)
{
    // The program must both be on the search path and answer "status" within 5 seconds. Otherwise
    // the verb falls back to pkexec.
    return tools.has(QStringLiteral("udisksctl"))
           && tools.run(QStringLiteral("udisksctl"), {QStringLiteral("status")}, 5s).ok();
}

} // namespace

QString DiskUtilCommand::usage()
{
    // The verb lines come from the rule table, so a new rule shows up here without further change.
    QString text = QStringLiteral("usage: diskutil <verb> [arguments]\n\nVerbs:\n");
    for (const VerbRule &rule : verbs())
        text += QStringLiteral("  %1 %2\n").arg(rule.name, QString::fromLatin1(rule.arguments));
    text +=
        QStringLiteral("\n"
                       "A <device> is a node such as /dev/sdb1 (not a link to one), a kernel or mapper name such as\n"
                       "sdb1, a volume's mount point, or a volume's DiskUUID. <type> is \"MS-DOS FAT32\", \"ExFAT\",\n"
                       "\"NTFS\" or \"ext4\". A <name> may not start with \"-\" or hold control characters.\n"
                       "\n"
                       "list and info print an XML property list. info gives, where they apply: DeviceIdentifier,\n"
                       "DeviceNode, Content, FilesystemName, VolumeName, DAVolumeName, MountPoint, Ejectable,\n"
                       "TotalSize, FreeSpace, DiskUUID, BusProtocol. list gives \"AllDisksAndPartitions\": one such\n"
                       "dictionary per disk, the volumes on it under \"Partitions\".\n"
                       "mount mounts under /media/<user>/<volume name>; eraseVolume mounts the new volume.\n"
                       "eraseVolume, repairvolume and verifyvolume --expect-uuid refuse, before unmounting anything,\n"
                       "when the device no longer holds that volume.\n"
                       "verifyvolume and repairvolume print the checker's output line by line and end with a line\n"
                       "starting \"Finished:\". verifyvolume checks a mounted btrfs or xfs volume in place (btrfs\n"
                       "scrub, xfs_scrub) and says other mounted volumes need unmounting (exit status 5);\n"
                       "--unmount unmounts the volume, checks it and mounts it again, as repairvolume does.\n"
                       "unmount, eject, rename, eraseVolume, reformat and repairvolume refuse devices the running\n"
                       "system uses (root, /boot, /home, swap, fstab, mounted outside /media, /run/media and\n"
                       "/mnt) and the devices that hold them.\n"
                       "\n"
                       "Exit status: 0 done; 1 failed, or the volume has problems; 2 bad arguments; 3 no such\n"
                       "device; 4 refused; 5 the volume must be unmounted first.\n");
    return text;
}

int DiskUtilCommand::badUsage(const QString &message) const
{
    console_.complain(message);
    // The blank line separates the complaint from the usage. Console::write flushes both
    // afterwards.
    console_.err << '\n';
    Console::write(console_.err, usage().toUtf8());
    return BadUsage;
}

int DiskUtilCommand::elevated(const QStringList &arguments) const
{
    const ToolRunner tools(host_.searchPath);
    // Re-runs this same program (host_.self) with the same arguments as administrator. Each output
    // line is passed to the matching stream as it arrives, so long checks show progress. The
    // four-hour limit leaves room for long repairs.
    const ToolRunner::Result result = tools.run(
        QStringLiteral("pkexec"), QStringList{host_.self} + arguments, 4h,
        [this](const QByteArray &line, bool error) { Console::write(error ? console_.err : console_.out, line); });
    // pkexec's own statuses when the right is refused or the dialog dismissed
    if (result.exitCode == 126 || result.exitCode == 127) {
        console_.complain(QStringLiteral("the administrator right was not granted"));
        return Failed;
    }
    // When pkexec did not start, timed out or gave no exit status, the run counts as Failed.
    // Otherwise the elevated run's own status is passed on unchanged.
    if (!result.started || result.timedOut || result.exitCode < 0) {
        console_.complain(result.failure(QStringLiteral("pkexec")));
        return Failed;
    }
    return result.exitCode;
}

int DiskUtilCommand::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return badUsage(QStringLiteral("no verb was given"));
    // Verb names match exactly and case-sensitively: "erasevolume" is unknown.
    const auto found = std::find_if(verbs().begin(), verbs().end(),
                                    [&](const VerbRule &rule) { return rule.name == arguments.front(); });
    if (found == verbs().end())
        return badUsage(QStringLiteral("unknown verb \"%1\"").arg(arguments.front()));
    const VerbRule &rule = *found;
    const QString &verbName = rule.name;

    QStringList positionals;
    QString expectUuid;
    bool unmountFirst = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // -plist is accepted anywhere for list and info and changes nothing, since their output is
        // always a property list. For other verbs it counts as a positional.
        if (argument == QLatin1String("-plist") && (rule.verb == Verb::List || rule.verb == Verb::Info))
            continue;
        // Options count only before the first positional. "verifyvolume /dev/sdb1 --unmount" has
        // two positionals and fails the count check.
        if (rule.verb == Verb::Verify && argument == QLatin1String("--unmount") && positionals.isEmpty()) {
            unmountFirst = true;
            continue;
        }
        if ((rule.verb == Verb::Erase || rule.verb == Verb::Repair || rule.verb == Verb::Verify)
            && argument == QLatin1String("--expect-uuid") && positionals.isEmpty()) {
            // A trailing --expect-uuid with no value is a usage error, not an empty expectation.
            if (++i == arguments.size())
                return badUsage(QStringLiteral("--expect-uuid needs a UUID"));
            expectUuid = arguments[i];
            continue;
        }
        positionals << argument;
    }
    // The count must match exactly. list takes none, so "list sdb" is bad usage.
    if (positionals.size() != rule.positionals)
        return badUsage(QStringLiteral("%1 takes %2").arg(verbName, QString::fromLatin1(rule.arguments)));

    QString type;
    QString name;
    // value(0) gives an empty string for list, which has no positionals. Only eraseVolume takes
    // its device from the third place.
    QString deviceArgument = positionals.value(0);
    if (rule.verb == Verb::Rename) {
        name = positionals[1];
    } else if (rule.verb == Verb::Erase) {
        type = positionals[0];
        name = positionals[1];
        deviceArgument = positionals[2];
        // These two types are known but cannot be made here, so they fail with status 1 rather
        // than bad usage.
        if (type == QLatin1String("Journaled HFS+") || type == QLatin1String("APFS")) {
            console_.complain(type
                              + QStringLiteral(" volumes cannot be made on this system; choose ExFAT or MS-DOS FAT32"));
            return Failed;
        }
        if (!VolumeActions::canMake(type))
            return badUsage(QStringLiteral("unknown file-system type \"%1\"").arg(type));
    }
    if (rule.verb == Verb::Rename || rule.verb == Verb::Erase) {
        // An empty name is accepted only for eraseVolume; rename must name the volume.
        if (const QString problem = nameProblem(name, rule.verb == Verb::Erase); !problem.isEmpty())
            return badUsage(problem);
    }

    const ToolRunner tools(host_.searchPath);
    SystemState state;
    QString error;
    // System state is loaded only once the arguments have passed, so bad usage runs no tool.
    if (!SystemState::load(host_, tools, state, error)) {
        console_.complain(error);
        return Failed;
    }
    const VolumeDescription description(state, host_);
    if (rule.verb == Verb::List) {
        Console::write(console_.out, platform::PropertyList::toData(description.list()).trimmed());
        return Done;
    }
    // A device that cannot be resolved exits with NoDevice (3) and the resolver's message.
    const BlockDevice *device = state.resolve(deviceArgument.toStdString(), host_, error);
    if (!device) {
        console_.complain(error);
        return NoDevice;
    }
    if (rule.verb == Verb::Info) {
        Console::write(console_.out, platform::PropertyList::toData(description.info(*device)).trimmed());
        return Done;
    }
    if (rule.mayChange || unmountFirst) {
        const DeviceGuard guard(state, host_);
        // Verify is only here with --unmount, where it unmounts like a detach.
        const bool detach = rule.verb == Verb::Unmount || rule.verb == Verb::Eject || rule.verb == Verb::Verify;
        // Eject is judged on the whole disk: ejecting /dev/sdb1 checks sdb and everything on it.
        const BlockDevice &target = rule.verb == Verb::Eject ? state.wholeDisk(*device) : *device;
        if (const QString why = guard.refusal(target, detach ? DeviceGuard::Use::Detach : DeviceGuard::Use::Change);
            !why.isEmpty()) {
            console_.complain(verbName + QStringLiteral(" refused: ") + why);
            return Refused;
        }
    }

    const VolumeActions actions(state, host_, tools, console_);
    // Without the right, the guard above has already passed once. The elevated run repeats the
    // whole command, including the guard.
    if (!host_.administrator) {
        // A verify without --unmount may run unprivileged when VolumeActions says it can, for
        // example checking a mounted volume in place.
        if (rule.verb == Verb::Verify && !unmountFirst && actions.verifiesWithoutRight(*device))
            return actions.check(*device, false);
        const bool byUdisks = (rule.verb == Verb::Mount || rule.verb == Verb::Unmount || rule.verb == Verb::Eject)
                              && udisksAnswers(tools);
        // Every other verb, including a mount or unmount when udisks does not answer, goes through
        // pkexec.
        if (!byUdisks)
            return elevated(arguments); // checked again there, with the right
        if (rule.verb == Verb::Mount)
            return actions.mountByUdisks(*device);
        if (rule.verb == Verb::Unmount)
            return actions.unmountByUdisks(*device);
        return actions.ejectByUdisks(*device);
    }
    // From here the process has the right, so each verb calls the direct VolumeActions method.
    switch (rule.verb) {
    case Verb::Mount:
        return actions.mount(*device);
    case Verb::Unmount:
        return actions.unmount(*device);
    case Verb::Eject:
        return actions.eject(*device);
    case Verb::Rename:
        return actions.rename(*device, name);
    case Verb::Erase:
        return actions.erase(*device, type, name, expectUuid);
    case Verb::Reformat:
        return actions.reformat(*device);
    case Verb::Verify:
        return actions.check(*device, false, expectUuid, unmountFirst);
    case Verb::Repair:
        return actions.check(*device, true, expectUuid);
    // list and info returned earlier. Their cases are only here so that the switch covers every
    // verb.
    case Verb::List:
    case Verb::Info:
        break;
    }
    return Done;
}

} // namespace diskutil

/*
 * Removes an uninstall's items in one task on the global queue. executeDelete drops repeated
 * paths, collects the packages, and hands copies to a worker, which walks the groups item by item
 * and reports each step to the delegate. Package items share one PackageKit removal, made at the
 * first of them. Flatpak and Snap items run their command-line tool. Other items go through the
 * plain removal, then through the administrator session when the refusal was about rights. A
 * failed application keeps the rest of its group.
 */
#include "uninstaller/UninstallRemover.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/ProgramRunner.h"
#include "uninstaller/PackageKitRemoval.h"

#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

// A package manager may wait for the user at polkit's prompt, then download nothing but
// still run its scripts.
constexpr std::chrono::minutes toolLimit{30};

// Output of "a\nb\n\n" is trimmed to "a\nb" and gives "b"; empty output gives an empty string.
QString lastLine(const QByteArray &output)
{
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
}

} // namespace

UninstallRemover::UninstallRemover(PlainRemoval plain, UninstallerDeps context)
    : plain_(std::move(plain)), context_(std::move(context))
{
}

UninstallRemover::~UninstallRemover()
{
    // The administrator right held for this uninstall is given up only when the remover goes.
    authorization_.freeAuthorization();
}

platform::PathError UninstallRemover::removeWithOwnRights(const UninstallItem &item, const Stopped &stopped)
{
    // Without a root the item cannot be looked up below a trusted folder, so it is refused as
    // stale, with its path.
    if (!item.root)
        return {ESTALE, item.path};
    platform::ItemRemover remover;
    // Each failure reported by this callback is only logged.
    remover.makeOwnFoldersDeletable([](const platform::PathError &error) {
        platform::log(platform::failureLine(QStringLiteral("Set deletable attributed failed"), error));
    });
    // The stop check is passed on so that a folder's removal can end between its entries.
    remover.setWatch({.stopped = stopped, .removed = {}});
    return remover.remove(*item.root, item.path, item.identity);
}

int UninstallRemover::executeDelete(const std::vector<std::vector<AppItem>> &groups)
{
    // A path seen in an earlier group is skipped, but each group keeps its slot. For example,
    // {A,B} and {B,C} become {A,B} and {C}, with count 3.
    std::vector<std::vector<AppItem>> trashFiles;
    std::set<std::string> paths;
    int count = 0;
    for (const auto &group : groups) {
        trashFiles.emplace_back();
        for (const AppItem &item : group)
            if (paths.insert(item->path).second) {
                trashFiles.back().push_back(item);
                ++count;
            }
    }
    // Packages go together, at the first of them: one simulation each, one removal for all,
    // so that ticking a package and one that needs it removes both, and two entries of one
    // package are one removal.
    QStringList packages;
    // Packages keep the order they were first met in, each named once.
    for (const auto &group : trashFiles)
        for (const AppItem &item : group)
            if (item->source == UninstallItem::Source::Package && !packages.contains(item->sourceName))
                packages.push_back(item->sourceName);
    // shared_from_this keeps the remover alive while the task runs; it requires that the remover
    // is owned by a shared_ptr.
    auto self = shared_from_this();
    // The groups and packages are captured by value, so the task does not depend on the caller's
    // vectors.
    platform::Run::global(run_.start(), [self, trashFiles, packages](platform::Run &run) {
        const Stopped stopped = [&run] { return run.isStopped(); };
        const auto report = [&self](auto &&call) {
            if (self->delegate_)
                call(*self->delegate_);
        };
        // Filled at the first package item and reused for every later one, so the package removal
        // runs once.
        std::optional<std::map<QString, PackageKitRemoval::Outcome>> packageOutcomes;
        std::set<QString> packagesCounted;
        for (const auto &group : trashFiles) {
            QString applicationStays;
            for (const AppItem &item : group) {
                // Stop and quit finish the item in hand and leave the rest as they are.
                if (run.isStopped()) {
                    // A stop is checked before each item, so the stopped end is reported and the
                    // final removalEnded(false) is never sent.
                    report([&](UninstallRemoverDelegate &d) { d.removalEnded(run, true); });
                    return;
                }
                report([&](UninstallRemoverDelegate &d) { d.willRemove(run, item); });
                // Once the group's application has stayed, its remaining files are reported as
                // kept without being tried.
                if (!applicationStays.isEmpty()) {
                    report([&](UninstallRemoverDelegate &d) { d.deleteRelatedFileFail(run, item, applicationStays); });
                    continue;
                }
                Outcome outcome;
                if (item->source == UninstallItem::Source::Package) {
                    if (!packageOutcomes)
                        packageOutcomes = self->removePackages(packages);
                    // Two removed entries of package p: the first inserts p and frees its size,
                    // while the second's insert fails, so it reports wasGone.
                    const PackageKitRemoval::Outcome &package = (*packageOutcomes)[item->sourceName];
                    // A package's second entry frees nothing more.
                    outcome = {package.removed, package.removed && !packagesCounted.insert(item->sourceName).second,
                               package.reason};
                } else {
                    // Every item that is not a package is removed here on the worker, through its
                    // tool or as files.
                    outcome = self->removeTrahFile(*item, stopped);
                }
                if (outcome.removed) {
                    report([&](UninstallRemoverDelegate &d) { d.deleteRelatedFile(run, item, outcome.wasGone); });
                    continue;
                }
                report([&](UninstallRemoverDelegate &d) { d.deleteRelatedFileFail(run, item, outcome.reason); });
                // Only a failed first item that is not a plain file keeps the rest of its group; a
                // failed file leaves its neighbours to be tried.
                if (item == group.front() && item->source != UninstallItem::Source::File)
                    applicationStays = QStringLiteral("kept: the application was not removed");
            }
        }
        // Reached only when no stop was seen before any item.
        report([&](UninstallRemoverDelegate &d) { d.removalEnded(run, false); });
    });
    // The count is returned at once, before the task has removed anything.
    return count;
}

std::map<QString, PackageKitRemoval::Outcome> UninstallRemover::removePackages(const QStringList &packages)
{
    // Without the package service, every package gets the same failure and nothing is tried.
    if (!context_.packageKit) {
        std::map<QString, PackageKitRemoval::Outcome> outcomes;
        for (const QString &package : packages)
            outcomes[package] = {false, QStringLiteral("the package service is not running")};
        return outcomes;
    }
    return PackageKitRemoval::remove(*context_.packageKit, packages, context_.dpkgRoot);
}

void UninstallRemover::stop()
{
    run_.stop();
}

UninstallRemover::Outcome UninstallRemover::removeTrahFile(const UninstallItem &item, const Stopped &stopped)
{
    switch (item.source) {
    // A package removed on its own never counts as already gone.
    case UninstallItem::Source::Package: {
        const PackageKitRemoval::Outcome outcome = removePackages({item.sourceName})[item.sourceName];
        return {outcome.removed, false, outcome.reason};
    }
    case UninstallItem::Source::Flatpak:
        // The installation is chosen by where the ref was found, and "--" makes the ref an operand
        // even if it starts with a dash.
        return removeWithTool(item, context_.flatpakProgram,
                              {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"),
                               item.flatpakUser ? QStringLiteral("--user") : QStringLiteral("--system"),
                               QStringLiteral("--"), item.flatpakRef});
    case UninstallItem::Source::Snap:
        return removeWithTool(item, context_.snapProgram,
                              {QStringLiteral("remove"), QStringLiteral("--"), item.sourceName});
    default:
        return removeFiles(item, stopped);
    }
}

UninstallRemover::Outcome UninstallRemover::removeWithTool(const UninstallItem &item, const QString &program,
                                                           const QStringList &arguments)
{
    platform::ProgramRunner::Options options;
    // Error output is merged into the output so that lastLine can see the tool's complaint.
    options.limit = toolLimit;
    options.errors = platform::ProgramRunner::Errors::Merged;
    const platform::ProgramRunner::Result result = platform::ProgramRunner::run(program, arguments, options);
    const QString tool = QFileInfo(program).fileName();
    // The tool's word is checked: its installation exported the entry and takes it back.
    struct stat st {};
    // Success counts only when the menu entry is gone; lstat looks at the entry itself, so a link
    // that remains still counts as there.
    if (result.ok() && lstat(item.path.c_str(), &st) == 0)
        return {false, false, QStringLiteral("%1 finished, but the application's menu entry is still there").arg(tool)};
    if (result.ok())
        return {true, false, {}};
    // Failures are told in order: not started, timed out, then the tool's own last line.
    if (!result.started)
        return {false, false,
                QStringLiteral("%1 could not be started: %2").arg(tool, platform::errnoText(result.startError.error))};
    if (result.timedOut)
        return {false, false, QStringLiteral("%1 did not finish in time").arg(tool)};
    const QString said = lastLine(result.out);
    const QString lower = said.toLower();
    // Only the last line is matched, without regard to case; for example, "Error: Not authorized"
    // becomes an authorisation failure.
    if (lower.contains(QLatin1String("not authorized")) || lower.contains(QLatin1String("authentication"))
        || lower.contains(QLatin1String("access denied")) || lower.contains(QLatin1String("cancel")))
        return {false, false, QStringLiteral("authorisation was cancelled or refused")};
    // A silent failure falls back to the exit status, for example "snap refused: exit status 1".
    return {false, false,
            QStringLiteral("%1 refused: %2")
                .arg(tool, said.isEmpty() ? QStringLiteral("exit status %1").arg(result.exitCode) : said)};
}

UninstallRemover::Outcome UninstallRemover::removeFiles(const UninstallItem &item, const Stopped &stopped)
{
    const QString wasStopped = QStringLiteral("the uninstall was stopped");
    const QString couldNot = QStringLiteral("a file could not be removed: %1").arg(platform::displayPath(item.path));
    // An item already gone below its root, or whose parent is no longer a folder, counts as
    // removed and as freeing nothing.
    if (item.root) {
        struct stat st {};
        const int error = platform::lookBelow(*item.root, item.path, st).error;
        if (error == ENOENT || error == ENOTDIR)
            return {true, true, {}};
    }
    const platform::PathError error = plain_(item, stopped);
    if (!error)
        return {true, false, {}};
    // ECANCELED means the stop ended a folder's removal partway.
    if (error.error == ECANCELED)
        return {false, false, wasStopped};
    // A link, another mount or a changed item is refused with the right as well.
    if ((error.error != EACCES && error.error != EPERM) || !item.root)
        return {false, false, couldNot};
    // No password is asked for once the uninstall is stopped.
    if (stopped && stopped())
        return {false, false, wasStopped};
    // Only a rights error on an item with a root reaches here, so the administrator right is
    // sought for those errors alone.
    if (!authorization_.allocAuthorization()) {
        platform::log(
            platform::failureLine(QStringLiteral("Alloc authorization failed!!! %1 needs the administrator right")
                                      .arg(platform::displayPath(item.path)),
                                  error));
        return {false, false, QStringLiteral("authorisation was cancelled or refused")};
    }
    // The right removes the same root, path and identity as the plain removal did, so a changed
    // item is still refused.
    if (!authorization_.removeWithRight(*item.root, item.path, item.identity, stopped)) {
        // A failure after a stop is reported as the stop, not as a file left behind.
        if (stopped && stopped())
            return {false, false, wasStopped};
        platform::log(QStringLiteral("Clean file by authorization failed: %1").arg(platform::displayPath(item.path)));
        return {false, false, couldNot};
    }
    return {true, false, {}};
}

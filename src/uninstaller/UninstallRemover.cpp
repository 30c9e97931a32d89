#include "uninstaller/UninstallRemover.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/ProgramRunner.h"
#include "uninstaller/PackageKitRemoval.h"

#include <QFileInfo>

#include <cerrno>
#include <set>
#include <sys/stat.h>

namespace {

// A package manager may wait for the user at polkit's prompt, then download nothing but
// still run its scripts.
constexpr std::chrono::minutes toolLimit{30};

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
    authorization_.freeAuthorization();
}

platform::PathError UninstallRemover::removeWithOwnRights(const UninstallItem &item)
{
    if (!item.root)
        return {ESTALE, item.path};
    platform::ItemRemover remover;
    remover.makeOwnFoldersDeletable([](const platform::PathError &error) {
        platform::log(platform::failureLine(QStringLiteral("Set deletable attributed failed"), error));
    });
    return remover.remove(*item.root, item.path, item.identity);
}

int UninstallRemover::executeDelete(const std::vector<std::vector<AppItem>> &groups)
{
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
    auto self = shared_from_this();
    platform::Run::global(run_.start(), [self, trashFiles](platform::Run &run) {
        const auto report = [&self](auto &&call) {
            if (self->delegate_)
                call(*self->delegate_);
        };
        for (const auto &group : trashFiles) {
            QString applicationStays;
            for (const AppItem &item : group) {
                // Stop and quit finish the item in hand and leave the rest as they are.
                if (run.isStopped()) {
                    report([](UninstallRemoverDelegate &d) { d.removalEnded(true); });
                    return;
                }
                report([&](UninstallRemoverDelegate &d) { d.willRemove(item); });
                if (!applicationStays.isEmpty()) {
                    report([&](UninstallRemoverDelegate &d) { d.deleteRelatedFileFail(item, applicationStays); });
                    continue;
                }
                const Outcome outcome = self->removeTrahFile(*item);
                if (outcome.removed) {
                    report([&](UninstallRemoverDelegate &d) { d.deleteRelatedFile(item, outcome.wasGone); });
                    continue;
                }
                report([&](UninstallRemoverDelegate &d) { d.deleteRelatedFileFail(item, outcome.reason); });
                if (item == group.front() && item->source != UninstallItem::Source::File)
                    applicationStays = QStringLiteral("kept: the application was not removed");
            }
        }
        report([](UninstallRemoverDelegate &d) { d.removalEnded(false); });
    });
    return count;
}

void UninstallRemover::stop()
{
    run_.stop();
}

UninstallRemover::Outcome UninstallRemover::removeTrahFile(const UninstallItem &item)
{
    switch (item.source) {
    case UninstallItem::Source::Package:
        if (!context_.packageKit)
            return {false, false, QStringLiteral("PackageKit is not available")};
        {
            const PackageKitRemoval::Outcome outcome = PackageKitRemoval::remove(*context_.packageKit, item.sourceName);
            return {outcome.removed, false, outcome.reason};
        }
    case UninstallItem::Source::Flatpak:
        return removeWithTool(context_.flatpakProgram,
                              {QStringLiteral("uninstall"), QStringLiteral("--noninteractive"),
                               item.flatpakUser ? QStringLiteral("--user") : QStringLiteral("--system"),
                               QStringLiteral("--"), item.flatpakRef});
    case UninstallItem::Source::Snap:
        return removeWithTool(context_.snapProgram, {QStringLiteral("remove"), QStringLiteral("--"), item.sourceName});
    default:
        return removeFiles(item);
    }
}

UninstallRemover::Outcome UninstallRemover::removeWithTool(const QString &program, const QStringList &arguments)
{
    platform::ProgramRunner::Options options;
    options.limit = toolLimit;
    options.errors = platform::ProgramRunner::Errors::Merged;
    const platform::ProgramRunner::Result result = platform::ProgramRunner::run(program, arguments, options);
    if (result.ok())
        return {true, false, {}};
    const QString tool = QFileInfo(program).fileName();
    if (!result.started)
        return {false, false,
                QStringLiteral("%1 could not be started: %2").arg(tool, platform::errnoText(result.startError.error))};
    if (result.timedOut)
        return {false, false, QStringLiteral("%1 did not finish in time").arg(tool)};
    const QString said = lastLine(result.out);
    const QString lower = said.toLower();
    if (lower.contains(QLatin1String("not authorized")) || lower.contains(QLatin1String("authentication"))
        || lower.contains(QLatin1String("access denied")) || lower.contains(QLatin1String("cancel")))
        return {false, false, QStringLiteral("authorisation was cancelled or refused")};
    return {false, false,
            QStringLiteral("%1 refused: %2")
                .arg(tool, said.isEmpty() ? QStringLiteral("exit status %1").arg(result.exitCode) : said)};
}

UninstallRemover::Outcome UninstallRemover::removeFiles(const UninstallItem &item)
{
    const QString couldNot = QStringLiteral("a file could not be removed: %1").arg(platform::displayPath(item.path));
    if (item.root) {
        struct stat st {};
        const int error = platform::lookBelow(*item.root, item.path, st).error;
        if (error == ENOENT || error == ENOTDIR)
            return {true, true, {}};
    }
    const platform::PathError error = plain_(item);
    if (!error)
        return {true, false, {}};
    // A link, another mount or a changed item is refused with the right as well.
    if ((error.error != EACCES && error.error != EPERM) || !item.root)
        return {false, false, couldNot};
    if (!authorization_.allocAuthorization()) {
        platform::log(
            platform::failureLine(QStringLiteral("Alloc authorization failed!!! %1 needs the administrator right")
                                      .arg(platform::displayPath(item.path)),
                                  error));
        return {false, false, QStringLiteral("authorisation was cancelled or refused")};
    }
    if (!authorization_.removeWithRight(*item.root, item.path, item.identity)) {
        platform::log(QStringLiteral("Clean file by authorization failed: %1").arg(platform::displayPath(item.path)));
        return {false, false, couldNot};
    }
    return {true, false, {}};
}

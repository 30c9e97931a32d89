#include "shredder/SecureEraser.h"

#include "platform/Bundle.h"
#include "platform/Catalog.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/ItemRemover.h"
#include "platform/Log.h"
#include "platform/Run.h"
#include "platform/UserDefaults.h"
#include "shredder/FileProtection.h"

#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long the tool is given to end once told to, before it is killed.
constexpr std::chrono::milliseconds killGrace{5000};

bool endsWithApp(const std::string &path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".app") == 0;
}

// Why an item could not be reached where it was chosen.
QString unreachable(int error)
{
    switch (error) {
    case ENOENT:
        return QObject::tr("gone before its turn");
    case ESTALE:
        return QObject::tr("changed since it was added");
    case EXDEV:
        return QObject::tr("another file system is mounted there now");
    case ELOOP:
    case ENOTDIR:
        return QObject::tr("a link now stands among its folders");
    default:
        return platform::errnoText(error);
    }
}

bool goneFrom(int folder, const std::string &name)
{
    struct stat st {};
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// The entries still in the folder `name` of `folder`, so that a folder that stays names what
// kept it: "a, b, c…".
QString namesLeftIn(int folder, const std::string &name)
{
    const std::unique_ptr<platform::Catalog::Folder> listing =
        platform::LinuxCatalog().adopt(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!listing)
        return {};
    constexpr size_t shown = 3;
    std::vector<platform::Catalog::Entry> entries;
    listing->names(entries, shown + 1);
    QStringList names;
    for (size_t i = 0; i < std::min(entries.size(), shown); ++i)
        names << platform::displayPath(entries[i].name);
    return names.join(", ") + (entries.size() > shown ? QStringLiteral("…") : QString());
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The tool's last word on a file, without its name: "srm: PATH: why" becomes "why".
QString toolReason(const QByteArray &said, const QString &shown)
{
    const QList<QByteArray> lines = said.trimmed().split('\n');
    QString last = QString::fromLocal8Bit(lines.isEmpty() ? QByteArray() : lines.back()).trimmed();
    const QString prefix = "srm: " + shown + ": ";
    if (last.startsWith(prefix))
        return last.mid(prefix.size());
    // Something inside a folder the tool took whole: "inside/name: why".
    if (last.startsWith("srm: " + shown + "/"))
        return last.mid(5 + shown.size() + 1);
    if (last.startsWith("srm: "))
        return last.mid(5);
    return last;
}

} // namespace

SecureEraser::SecureEraser(ShredderDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps)) {}

SecureEraser::~SecureEraser()
{
    // The worker ends the tool and drops what it would still report; nobody waits here.
    tools_.stop();
}

int32_t SecureEraser::getEraserTimes()
{
    const QVariant stored = platform::UserDefaults::value("EraserTimes");
    if (stored.typeId() != QMetaType::LongLong && stored.typeId() != QMetaType::Int)
        return 1;
    const qint64 value = stored.toLongLong();
    return value >= 1 && value <= 35 ? int32_t(value) : 1;
}

QString SecureEraser::eraserOption(int32_t passes)
{
    switch (passes) {
    case 35:
        return "-fvrz";
    case 7:
        return "-fmvrz";
    case 3:
        return "-fEvrz";
    default:
        return "-fsvrz";
    }
}

void SecureEraser::eraseItems(std::vector<ShredItem> items)
{
    itemsToErase_ = std::move(items);
    failedItems_.clear();
    idx_ = 0;
    if (itemsToErase_.empty()) {
        endRun();
        return;
    }
    if (delegate_)
        delegate_->removeProgress(itemsToErase_.size() == 1 ? 30 : 0, itemsToErase_.front().url);
    runTaskWithPath();
}

bool SecureEraser::runTaskWithPath()
{
    if (idx_ >= itemsToErase_.size())
        return false;
    const ShredItem &item = itemsToErase_[idx_];
    const std::string &path = item.url;
    platform::logDebug("-------::" + platform::displayPath(path));
    if (!item.place) {
        finishItem(ShredOutcome::Failed, tr("its place was not recorded when it was added"));
        return true;
    }

    std::string name;
    struct stat st {};
    const platform::Fd folder(item.place->openFolder(path, name, st));
    if (!folder.ok()) {
        finishItem(ShredOutcome::Failed, unreachable(errno));
        return true;
    }
    if (S_ISDIR(st.st_mode) && item.wholeFolder) {
        startTool(item, folder.get(), name, st);
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        platform::PathError error;
        if (endsWithApp(path)) {
            // A bundle goes whole, unwritten, below the folder it was chosen in.
            const platform::RemovalRoot root{folderOf(path), item.place->folderDevice, item.place->folderInode,
                                             item.place->folderMount};
            error = platform::ItemRemover().remove(root, path, platform::ItemIdentity{st.st_dev, st.st_ino, {}});
        } else if (unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) != 0) {
            // Any other folder only once the run has emptied it.
            error = {errno, path};
        }
        if (error)
            platform::log(platform::failureLine(QStringLiteral("rm folder fail"), error));
        if (!error && goneFrom(folder.get(), name)) {
            finishItem(ShredOutcome::Shredded);
        } else if (error.error == ENOTEMPTY || error.error == EEXIST) {
            const QString left = namesLeftIn(folder.get(), name);
            finishItem(ShredOutcome::Failed, left.isEmpty() ? tr("something in it was not shredded")
                                                            : tr("something in it was not shredded: %1").arg(left));
        } else {
            finishItem(ShredOutcome::Failed, unreachable(error.error));
        }
        return true;
    }
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
        // Overwriting would destroy the content under its other names; removing this name
        // alone would leave the content readable.
        finishItem(ShredOutcome::Failed, tr("not shredded: other names exist"));
        return true;
    }
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size == 0)) {
        const int error = unlinkat(folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
        if (error)
            platform::log(platform::failureLine(QStringLiteral("rm file fail"), {error, path}));
        else
            platform::log(QString("rm file sec %1").arg(platform::displayPath(path)));
        if (error == 0 && goneFrom(folder.get(), name))
            finishItem(S_ISLNK(st.st_mode) ? ShredOutcome::LinkRemoved : ShredOutcome::Shredded);
        else
            finishItem(ShredOutcome::Failed, unreachable(error));
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        finishItem(ShredOutcome::Failed, tr("not a regular file"));
        return true;
    }
    startTool(item, folder.get(), name, st);
    return true;
}

void SecureEraser::startTool(const ShredItem &item, int folder, const std::string &name, const struct stat &seen)
{
    const QString program = platform::Bundle::toolPath("srm");
    if (program.isEmpty()) {
        platform::log("the erase tool srm is missing from the bundle");
        toolEnded({});
        return;
    }
    // The item is held while the tool runs: afterwards it tells, whatever the tool managed to
    // say, whether the file still has a name anywhere, and takes back its protection.
    auto held = std::make_shared<Held>();
    held->folder.reset(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    held->item.reset(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    held->name = name;
    struct stat now {};
    if (!held->folder.ok() || !held->item.ok() || fstat(held->item.get(), &now) != 0 || now.st_dev != seen.st_dev
        || now.st_ino != seen.st_ino) {
        finishItem(ShredOutcome::Failed, tr("changed since it was added"));
        return;
    }
    if (S_ISREG(now.st_mode))
        held->protection = FileProtection::of(held->item.get());

    const int32_t passes = getEraserTimes();
    platform::ProgramRunner::Options options;
    options.errors = platform::ProgramRunner::Errors::Apart;
    options.stopGrace = killGrace;
    // No limit by the clock as such: only a tool that stops making progress is ended.
    options.limit = std::chrono::milliseconds(INT_MAX);
    options.quietLimit = std::chrono::milliseconds(deps_.eraseQuietMs);
    // A name that is not valid text would not survive an argument list, and no path text
    // longer than the system's limit is handed on: those go on standard input.
    const bool asText = platform::survivesAsText(item.url) && item.url.size() < PATH_MAX;
    if (!asText)
        options.input = QByteArray::fromStdString(item.url) + '\0';
    const QStringList arguments{eraserOption(passes), "--progress", QString::fromStdString(item.place->toolOption()),
                                "--", asText ? platform::displayPath(item.url) : QString("-")};

    // The guard leaves the worker with the hand-over, so it is never destroyed there while the
    // main thread deletes the eraser; the pointer is only used once the guard says it lives.
    QPointer<SecureEraser> self(this);
    SecureEraser *const eraser = this;
    const platform::RunSlot *const slot = &tools_;
    platform::Run::thread(
        tools_.start(), [self, eraser, slot, program, arguments, options, held](platform::Run &run) mutable {
            // Standard output only shows the tool is alive; what went wrong, on standard error, is
            // kept for the log and the reason.
            ToolEnd end;
            options.output = [&end](const QByteArray &data, bool error) {
                if (!error)
                    return;
                end.said += data;
                if (end.said.size() > 4096)
                    end.said = end.said.right(4096);
            };
            options.stop = &run.stopFlag();
            end.result = platform::ProgramRunner::run(program, arguments, options);
            held->look(end);
            // A stopped tool is reported too: what it left on the disk decides the item.
            slot->deliverEvenIfStopped(run, std::move(self), [eraser, end] { eraser->toolEnded(end); });
        });
}

void SecureEraser::Held::look(ToolEnd &end) const
{
    struct stat st {};
    if (fstat(item.get(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        struct stat there {};
        end.gone = fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0
                       ? errno == ENOENT
                       : there.st_dev != st.st_dev || there.st_ino != st.st_ino;
        return;
    }
    // The content is gone with its last name; a name left anywhere keeps it.
    end.gone = st.st_nlink == 0;
    // A tool that did not end by itself (killed after its grace, or at the quiet limit) had
    // no chance to put back the mode and marks it lifted.
    if (!end.gone && protection && end.result.started && end.result.exitCode < 0
        && FileProtection::of(item.get()) != protection) {
        end.protectionPutBack = protection->putBack(item.get());
    }
}

void SecureEraser::toolEnded(const ToolEnd &end)
{
    const ShredItem &item = itemsToErase_[idx_];
    const QString shown = platform::displayPath(item.url);
    const platform::ProgramRunner::Result &result = end.result;
    if (end.protectionPutBack)
        platform::log(QString("the erase tool was ended before it could put back the mode and marks of %1: %2")
                          .arg(shown, *end.protectionPutBack ? "put back" : "could not be put back"));
    if (!end.said.isEmpty())
        platform::log(QString("the erase tool for %1: %2").arg(shown, QString::fromLocal8Bit(end.said).trimmed()));
    // What is on the disk decides, whatever the tool's end or a Stop looked like.
    if (end.gone) {
        finishItem(ShredOutcome::Shredded);
        return;
    }
    QString reason;
    if (!result.started) {
        reason = tr("the erase tool could not be started");
        platform::log(
            platform::failureLine(QString("the erase tool did not start for %1").arg(shown), result.startError));
    } else if (result.timedOut) {
        reason = tr("the disk stopped taking data");
        platform::log("the erase tool made no progress for too long, stopped: " + shown);
    } else if (result.exitCode > 0) {
        reason = toolReason(end.said, shown);
        if (reason.isEmpty())
            reason = tr("the erase tool failed");
    } else if (result.stopped) {
        reason = tr("stopped before it was fully overwritten");
    } else if (result.exitCode < 0) {
        reason = tr("the erase tool ended before it was done");
    } else {
        reason = tr("still there after the erase tool ended");
    }
    platform::log("--没有权限--------" + shown + ": not shredded, " + reason);
    finishItem(ShredOutcome::Failed, reason);
}

void SecureEraser::finishItem(ShredOutcome outcome, const QString &reason)
{
    ShredItem &item = itemsToErase_[idx_];
    item.outcome = outcome;
    item.reason = reason;
    failedItems_.push_back(item);
    if (outcome == ShredOutcome::Failed) {
        ++failed_;
        if (delegate_)
            delegate_->itemFailed();
    }
    // The next item waits for the event loop, so a Stop pressed meanwhile is seen first.
    QMetaObject::invokeMethod(this, &SecureEraser::doneErasing, Qt::QueuedConnection);
}

void SecureEraser::doneErasing()
{
    if (ended_)
        return;
    ++idx_;
    if (idx_ < itemsToErase_.size() && !isCancel_) {
        if (delegate_)
            delegate_->removeProgress(static_cast<float>(idx_ * 100 / itemsToErase_.size()), itemsToErase_[idx_].url);
        runTaskWithPath();
        return;
    }
    endRun();
}

void SecureEraser::endRun()
{
    if (ended_)
        return;
    ended_ = true;
    if (delegate_)
        delegate_->erasingEnded(failedItems_);
}

void SecureEraser::cancel()
{
    if (isCancel_ || ended_)
        return;
    isCancel_ = true;
    // Its end moves the run to its end; without a tool running, the next turn does.
    tools_.stop();
}

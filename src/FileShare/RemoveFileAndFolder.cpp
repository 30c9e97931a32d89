/*
 * Erases a list of items one at a time. runTaskWithPath sorts each entry by lstat: folders,
 * bundles, symlinks and empty files are removed directly, and other entries go to the bundled srm
 * tool as a child process with a size-based deadline. Every outcome passes through finishItem,
 * which queues doneErasing, so each item starts on a later event-loop turn. doneErasing moves idx_
 * on, reports progress, and calls endRun when the list is done or isCancel has been called. ended_
 * makes the final report happen once.
 */
#include "FileShare/RemoveFileAndFolder.h"

#include "platform/Bundle.h"
#include "platform/ItemRemover.h"
#include "platform/Log.h"
#include "platform/NoFollowParent.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int killGraceMs = 5000;

QString shown(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool isGone(const std::string &path)
{
    struct stat st {};
    // Any lstat error other than ENOENT, such as EACCES, counts as still present.
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool endsWithApp(const std::string &path)
{
    // The size > 4 test keeps a bare ".app" from matching.
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".app") == 0;
}

// The tool cannot write a file that is marked immutable; the mark goes first, where the
// user's rights allow it.
void clearImmutable(const std::string &path)
{
    std::string name;
    const int parent = platform::openParentNoFollow(path, name);
    if (parent < 0)
        return;
    // O_NOFOLLOW refuses a symlink in the last component, and O_NONBLOCK keeps the open from
    // waiting when the entry has become a FIFO.
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    close(parent);
    if (fd < 0)
        return;
    struct stat st {};
    int flags = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            platform::logDebug(QString("immutable mark stays on %1: %2").arg(shown(path), strerror(errno)));
    }
    close(fd);
}

} // namespace

RemoveFileAndFolder::RemoveFileAndFolder(QObject *parent) : QObject(parent) {}

RemoveFileAndFolder::~RemoveFileAndFolder()
{
    if (pEraser_) {
        // Disconnecting first keeps toolEnded from running against a half-destroyed object while
        // the tool is killed.
        pEraser_->disconnect(this);
        pEraser_->kill();
        pEraser_->waitForFinished(killGraceMs);
    }
}

RemoveFileAndFolder::TimeLimit &RemoveFileAndFolder::timeLimit()
{
    // One value for the whole program, returned by reference, so a change applies to every later
    // deadline.
    static TimeLimit value;
    return value;
}

int32_t RemoveFileAndFolder::getEraserTimes()
{
    const QVariant stored = platform::UserDefaults::value("EraserTimes");
    if (stored.typeId() != QMetaType::LongLong && stored.typeId() != QMetaType::Int)
        return 1;
    const qint64 value = stored.toLongLong();
    // A stored value outside 1 to 35, or of any other type, such as a string, falls back to 1.
    return value >= 1 && value <= 35 ? int32_t(value) : 1;
}

QString RemoveFileAndFolder::eraserOption(int32_t passes)
{
    // Only 35, 7 and 3 have their own option; 1 and any other count in range use the default.
    switch (passes) {
    case 35: return "-fvrz";
    case 7: return "-fmvrz";
    case 3: return "-fEvrz";
    default: return "-fsvrz";
    }
}

void RemoveFileAndFolder::benginToTraskWithArr(std::vector<FileObj> items)
{
    allFilesArr_ = std::move(items);
    deleteErrorArr_.clear();
    idx_ = 0;
    if (allFilesArr_.empty()) {
        endRun();
        return;
    }
    if (delegate_)
        delegate_->removeProgress(allFilesArr_.size() == 1 ? 30 : 0, allFilesArr_.front().url);
    runTaskWithPath();
}

// The folder holding a row was resolved when the row was added; from there down nothing is
// followed and no other mount is entered.
int RemoveFileAndFolder::removeBundle(const std::string &path)
{
    // For "/a/b.app" the parent is "/a"; for "/b.app" the last slash is at 0, and the minimum
    // length of 1 gives "/".
    const std::string parent = path.substr(0, std::max<size_t>(path.find_last_of('/'), 1));
    const std::optional<platform::RemovalRoot> root = platform::RemovalRoot::open(parent);
    if (!root)
        return errno ? errno : ENOENT;
    return platform::ItemRemover().remove(*root, path);
}

bool RemoveFileAndFolder::runTaskWithPath()
{
    if (idx_ >= allFilesArr_.size())
        return false;
    const FileObj &item = allFilesArr_[idx_];
    const std::string &path = item.url;
    platform::logDebug("-------::" + shown(path));

    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // Nothing there any more: nothing left to erase.
        finishItem(errno == ENOENT);
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        // A bundle goes whole, unwritten; any other folder only once emptied by the run.
        const int error = endsWithApp(path) ? removeBundle(path) : platform::removeNoFollow(path, true);
        if (error)
            platform::log(QString("rm folder fail %1: %2").arg(shown(path), strerror(error)));
        // Success needs both a zero error and the entry really gone.
        finishItem(error == 0 && isGone(path));
        return true;
    }
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size == 0)) {
        const int error = platform::removeNoFollow(path, false);
        platform::log(QString(error ? "rm file fail %1" : "rm file sec %1").arg(shown(path)));
        finishItem(error == 0 && isGone(path));
        return true;
    }
    // Sizes are read now: a file that grew since it was listed is overwritten whole.
    if (S_ISREG(st.st_mode))
        clearImmutable(path);
    startTool(item, st.st_size);
    return true;
}

void RemoveFileAndFolder::startTool(const FileObj &item, int64_t size)
{
    const int32_t passes = getEraserTimes();
    const QString program = platform::Bundle::toolPath("srm");
    auto *process = new QProcess(this);
    pEraser_ = process;
    // The tool's lines are kept for the log of a failure.
    process->setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray bytes = QByteArray::fromStdString(item.url);
    // The path is passed as text only when decoding and re-encoding gives back the same bytes.
    const bool asText = QFile::encodeName(QFile::decodeName(bytes)) == bytes;
    connect(process, &QProcess::finished, this, [this] { toolEnded(true); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            toolEnded(false);
    });
    if (program.isEmpty()) {
        platform::log("the erase tool srm is missing from the bundle");
        // Queued, so the missing tool is reported after startTool returns, the same way an ended
        // tool is.
        QMetaObject::invokeMethod(this, [this] { toolEnded(false); }, Qt::QueuedConnection);
        return;
    }
    // A name that is not valid text would not survive an argument list: it goes on standard input.
    process->start(program, {eraserOption(passes), "--", asText ? QFile::decodeName(bytes) : QString("-")});
    if (!asText) {
        process->write(bytes + '\0');
        process->closeWriteChannel();
    }

    const TimeLimit limit = timeLimit();
    // Integer division drops partial seconds: 10,000,000 bytes at 1,000,000 per second with 3
    // passes gives baseMs + 10·1000·4 = baseMs + 40,000 ms, and a file smaller than bytesPerSecond
    // adds nothing.
    const int64_t ms = limit.baseMs + size / std::max<int64_t>(1, limit.bytesPerSecond) * 1000 * (passes + 1);
    // Parented to the process, so the timer goes when the process is deleted.
    deadline_ = new QTimer(process);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, process, [process, path = shown(item.url)] {
        platform::log("the erase tool took too long, stopped: " + path);
        process->terminate();
        QTimer::singleShot(killGraceMs, process, &QProcess::kill);
    });
    deadline_->start(static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
}

void RemoveFileAndFolder::toolEnded(bool started)
{
    QProcess *process = pEraser_;
    if (!process)
        return; // already judged
    // Cleared first, so a second signal for the same run, such as errorOccurred after finished,
    // returns early.
    pEraser_ = nullptr;
    process->disconnect(this);
    const std::string &path = allFilesArr_[idx_].url;
    const QByteArray output = started ? process->readAll() : QByteArray();
    const bool toolSaidDone = started && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!started)
        platform::log(QString("the erase tool did not start for %1: %2").arg(shown(path), process->errorString()));
    else if (!toolSaidDone && !output.isEmpty())
        platform::log(QString::fromLocal8Bit(output).trimmed());
    process->deleteLater();
    // The tool's exit status alone is not trusted; the path must also be gone.
    const bool erased = toolSaidDone && isGone(path);
    if (!erased)
        platform::log("--没有权限--------" + shown(path));
    finishItem(erased);
}

void RemoveFileAndFolder::finishItem(bool erased)
{
    // Every processed item is appended, whether it was erased or not.
    deleteErrorArr_.push_back(allFilesArr_[idx_]);
    if (!erased) {
        ++failed_;
        if (delegate_)
            delegate_->haveFailEraser();
    }
    // The next item waits for the event loop, so a Stop pressed meanwhile is seen first.
    QMetaObject::invokeMethod(this, &RemoveFileAndFolder::doneErasing, Qt::QueuedConnection);
}

void RemoveFileAndFolder::doneErasing()
{
    if (ended_)
        return;
    ++idx_;
    // A cancel is seen here, between items, and ends the run without starting the next one.
    if (idx_ < allFilesArr_.size() && !isCancel_) {
        if (delegate_)
            delegate_->removeProgress(static_cast<float>(idx_ * 100 / allFilesArr_.size()), allFilesArr_[idx_].url);
        runTaskWithPath();
        return;
    }
    endRun();
}

void RemoveFileAndFolder::endRun()
{
    if (ended_)
        return;
    ended_ = true;
    if (delegate_)
        delegate_->removeObjEnd(deleteErrorArr_);
}

void RemoveFileAndFolder::isCancel()
{
    if (isCancel_ || ended_)
        return;
    isCancel_ = true;
    // Its end moves the run to its end; without a tool running, the next turn does.
    if (pEraser_ && pEraser_->state() != QProcess::NotRunning) {
        // The tool's end is still judged as a normal item; the cancel takes effect when that
        // item's queued doneErasing runs.
        pEraser_->terminate();
        QTimer::singleShot(killGraceMs, pEraser_.data(), &QProcess::kill);
    }
}

#include "shredder/SecureEraser.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "platform/ItemRemover.h"
#include "platform/Log.h"
#include "platform/NoFollowParent.h"
#include "platform/Run.h"
#include "platform/UserDefaults.h"

#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long the tool is given to end once told to, before it is killed.
constexpr std::chrono::milliseconds killGrace{5000};

bool isGone(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool endsWithApp(const std::string &path)
{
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
            platform::logDebug(QString("immutable mark stays on %1: %2").arg(platform::displayPath(path), strerror(errno)));
    }
    close(fd);
}

} // namespace

SecureEraser::SecureEraser(QObject *parent) : QObject(parent) {}

SecureEraser::~SecureEraser()
{
    // The worker ends the tool and drops what it would still report; nobody waits here.
    if (tool_)
        tool_->stop();
}

SecureEraser::TimeLimit &SecureEraser::timeLimit()
{
    static TimeLimit value;
    return value;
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
    case 35: return "-fvrz";
    case 7: return "-fmvrz";
    case 3: return "-fEvrz";
    default: return "-fsvrz";
    }
}

void SecureEraser::benginToTraskWithArr(std::vector<ShredItem> items)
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
int SecureEraser::removeBundle(const std::string &path)
{
    const std::string parent = path.substr(0, std::max<size_t>(path.find_last_of('/'), 1));
    const std::optional<platform::RemovalRoot> root = platform::RemovalRoot::open(parent);
    if (!root)
        return errno ? errno : ENOENT;
    return platform::ItemRemover().remove(*root, path);
}

bool SecureEraser::runTaskWithPath()
{
    if (idx_ >= allFilesArr_.size())
        return false;
    const ShredItem &item = allFilesArr_[idx_];
    const std::string &path = item.url;
    platform::logDebug("-------::" + platform::displayPath(path));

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
            platform::log(QString("rm folder fail %1: %2").arg(platform::displayPath(path), strerror(error)));
        finishItem(error == 0 && isGone(path));
        return true;
    }
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size == 0)) {
        const int error = platform::removeNoFollow(path, false);
        platform::log(QString(error ? "rm file fail %1" : "rm file sec %1").arg(platform::displayPath(path)));
        finishItem(error == 0 && isGone(path));
        return true;
    }
    // Sizes are read now: a file that grew since it was listed is overwritten whole.
    if (S_ISREG(st.st_mode))
        clearImmutable(path);
    startTool(item, st.st_size);
    return true;
}

void SecureEraser::startTool(const ShredItem &item, int64_t size)
{
    const QString program = platform::Bundle::toolPath("srm");
    if (program.isEmpty()) {
        platform::log("the erase tool srm is missing from the bundle");
        toolEnded({});
        return;
    }
    const int32_t passes = getEraserTimes();
    platform::ProgramRunner::Options options;
    // The tool's lines are kept for the log of a failure.
    options.errors = platform::ProgramRunner::Errors::Merged;
    options.stopGrace = killGrace;
    const TimeLimit limit = timeLimit();
    options.limit = std::chrono::milliseconds(
        limit.baseMs + size / std::max<int64_t>(1, limit.bytesPerSecond) * 1000 * (passes + 1));
    // A name that is not valid text would not survive an argument list: it goes on standard input.
    const bool asText = platform::survivesAsText(item.url);
    if (!asText)
        options.input = QByteArray::fromStdString(item.url) + '\0';
    const QStringList arguments{eraserOption(passes), "--", asText ? platform::displayPath(item.url) : QString("-")};

    tool_ = std::make_shared<platform::Run>();
    const QPointer<SecureEraser> self(this);
    platform::Run::thread(tool_, [self, program, arguments, options](platform::Run &run) mutable {
        options.stop = &run.stopFlag();
        const platform::ProgramRunner::Result result = platform::ProgramRunner::run(program, arguments, options);
        platform::Dispatch::mainAsync([self, result] { self->toolEnded(result); }, self);
    });
}

void SecureEraser::toolEnded(const platform::ProgramRunner::Result &result)
{
    tool_.reset();
    const std::string &path = allFilesArr_[idx_].url;
    if (result.timedOut)
        platform::log("the erase tool took too long, stopped: " + platform::displayPath(path));
    if (!result.started)
        platform::log(QString("the erase tool did not start for %1: %2").arg(platform::displayPath(path), result.startError));
    else if (!result.ok() && !result.out.isEmpty())
        platform::log(QString::fromLocal8Bit(result.out).trimmed());
    const bool erased = result.ok() && isGone(path);
    if (!erased)
        platform::log("--没有权限--------" + platform::displayPath(path));
    finishItem(erased);
}

void SecureEraser::finishItem(bool erased)
{
    deleteErrorArr_.push_back(allFilesArr_[idx_]);
    if (!erased) {
        ++failed_;
        if (delegate_)
            delegate_->haveFailEraser();
    }
    // The next item waits for the event loop, so a Stop pressed meanwhile is seen first.
    QMetaObject::invokeMethod(this, &SecureEraser::doneErasing, Qt::QueuedConnection);
}

void SecureEraser::doneErasing()
{
    if (ended_)
        return;
    ++idx_;
    if (idx_ < allFilesArr_.size() && !isCancel_) {
        if (delegate_)
            delegate_->removeProgress(static_cast<float>(idx_ * 100 / allFilesArr_.size()), allFilesArr_[idx_].url);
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
        delegate_->removeObjEnd(deleteErrorArr_);
}

void SecureEraser::cancel()
{
    if (isCancel_ || ended_)
        return;
    isCancel_ = true;
    // Its end moves the run to its end; without a tool running, the next turn does.
    if (tool_)
        tool_->stop();
}

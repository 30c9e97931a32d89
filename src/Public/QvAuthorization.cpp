/*
 * Removes paths the current user cannot delete by keeping one elevated helper process alive and
 * sending it removal requests. The shared instance serialises callers with a mutex. The Helper
 * owns the QProcess on a thread of its own, and every call into it is marshalled there by a
 * blocking queued call. allocAuthorization starts the helper when it is not running,
 * removeWithRight sends one path and checks both the answer and the file system, and
 * freeAuthorization closes the helper. synFastRemovePath tries an ordinary removal first and uses
 * the helper only when that fails.
 */
#include "Public/QvAuthorization.h"

#include "platform/Bundle.h"
#include "platform/Elevation.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/TreeRemover.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool isGone(const std::string &path)
{
    struct stat st {};
    // Only "does not exist" errors count as gone: lstat makes a dangling link still present, and a
    // permission error is not taken as removed.
    return lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

// The helper process that holds the right. A QProcess belongs to one thread, and removals come
// from any worker, so the process lives on a thread of its own and every call is run there.
class QvAuthorization::Helper {
public:
    Helper()
    {
        context_ = new QObject;
        // The context object lives on the helper thread, so the process created as its child
        // belongs to that thread. It is deleted once the thread finishes.
        context_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        thread_.start();
    }

    ~Helper()
    {
        thread_.quit();
        thread_.wait();
    }

    template <typename Task>
    void run(Task task)
    {
        // Blocks the caller until the task has run on the helper thread, which keeps locals
        // captured by reference valid. A blocking queued call made from the helper thread itself
        // would deadlock.
        QMetaObject::invokeMethod(context_, task, Qt::BlockingQueuedConnection);
    }

    // On the helper's thread from here on.

    bool running() const { return process_ && process_->state() == QProcess::Running; }

    // Starts the helper program with the right; false when it could not be started or the
    // right was refused.
    bool start(platform::Elevation &elevation, const QString &program, int timeoutMs)
    {
        // Any earlier helper is closed first, so at most one helper process exists.
        stop();
        process_ = new QProcess(context_);
        // The helper's stderr goes straight to this process's stderr, so only its stdout carries
        // protocol lines.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        elevation.start(*process_, program);
        if (!process_->waitForStarted(30000)) {
            platform::log(QStringLiteral("Error Creating Initial Authorization: %1").arg(int(process_->error())));
            discard();
            return false;
        }
        QByteArray line;
        // The helper must first print the line 'ready'. Any other line, an early exit or the
        // timeout means the right was not granted.
        if (!readLine(timeoutMs, line) || line != "ready") {
            const int status = process_->state() == QProcess::NotRunning ? process_->exitCode() : -1;
            platform::log(QStringLiteral("Copy Rights failed: %1").arg(status));
            discard();
            return false;
        }
        return true;
    }

    // The helper's answer for one path: 0 when it removed it, an errno value otherwise, -1
    // when it gave no answer (it is then stopped and the right is gone).
    int remove(const std::string &path, int timeoutMs)
    {
        // Each request is the path's bytes followed by a NUL byte, and each answer is one line
        // holding a number.
        QByteArray request(path.data(), qsizetype(path.size()));
        request.append('\0');
        if (process_->write(request) != request.size() || !process_->waitForBytesWritten(timeoutMs)) {
            platform::log(QStringLiteral("Creat Ret failed: %1").arg(int(process_->error())));
            discard();
            return -1;
        }
        QByteArray line;
        if (!readLine(timeoutMs, line)) {
            platform::log(QStringLiteral("Removal with the administrator right gave no answer; the helper ended with %1")
                              .arg(process_->state() == QProcess::NotRunning ? process_->exitCode() : -1));
            discard();
            return -1;
        }
        bool ok = false;
        const int status = line.toInt(&ok);
        // An answer that is not a number is reported as EIO.
        return ok ? status : EIO;
    }

    void stop()
    {
        if (!process_)
            return;
        // Closing stdin tells the helper to end. An abnormal or non-zero exit is only logged, and
        // the process is discarded either way.
        process_->closeWriteChannel();
        if (!process_->waitForFinished(5000) || process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0)
            platform::log(QStringLiteral("Free Rights failed: %1").arg(process_->exitCode()));
        discard();
    }

private:
    bool readLine(int timeoutMs, QByteArray &line)
    {
        // Waits in slices until a whole line is buffered, giving up when the process has exited or
        // the deadline passes. Each wait is at least 1 ms, so a nearly expired deadline still
        // polls once.
        QDeadlineTimer deadline(timeoutMs);
        while (!process_->canReadLine()) {
            if (process_->state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            process_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        line = process_->readLine().trimmed();
        return true;
    }

    void discard()
    {
        // A process that is still running is killed and waited for before it is deleted.
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(5000);
        }
        delete process_;
        process_ = nullptr;
    }

    QThread thread_;
    QObject *context_;
    QProcess *process_ = nullptr;
};

QvAuthorization &QvAuthorization::shareQvAuthorization()
{
    // Never destroyed: the right stays held until the process ends.
    static QvAuthorization *instance = new QvAuthorization;
    return *instance;
}

QvAuthorization::QvAuthorization() = default;

QvAuthorization::~QvAuthorization()
{
    freeAuthorization();
}

void QvAuthorization::setTimeouts(int authorizationMs, int removalMs)
{
    std::lock_guard lock(mutex_);
    authorizationMs_ = authorizationMs;
    removalMs_ = removalMs;
}

bool QvAuthorization::synFastRemovePath(const std::string &path)
{
    // A path that is already missing counts as removed.
    if (isGone(path))
        return true;
    // The ordinary attempt uses the process's own rights. It first makes the process's own folders
    // deletable, and failures to do so are only logged.
    platform::TreeRemover remover(platform::TreeRemover::Parents::Resolve);
    remover.makeOwnFoldersDeletable([&path](int error) {
        platform::log(QStringLiteral("Set deletable attributed failed: %1 (%2)")
                          .arg(QString::fromLocal8Bit(std::strerror(error)), QString::fromStdString(path)));
    });
    if (remover.remove(path) == 0)
        return true;
    return removeWithRight(path);
}

// Static entry point: it goes through the shared instance and skips the ordinary attempt.
bool QvAuthorization::removeItemAtPath(const std::string &path)
{
    return shareQvAuthorization().removeWithRight(path);
}

bool QvAuthorization::removeWithRight(const std::string &path)
{
    if (path.empty())
        return false;
    if (isGone(path))
        return true;
    const platform::TreeRemover remover(platform::TreeRemover::Parents::NeverFollow);
    // When already running as administrator no helper is needed. Success still requires a zero
    // result and the path being gone afterwards.
    if (platform::services().elevation->isAdministrator())
        return remover.remove(path) == 0 && isGone(path);

    // The lock is held through start and removal, so concurrent removals use the helper one at a
    // time.
    std::lock_guard lock(mutex_);
    if (!allocLocked())
        return false;
    int status = -1;
    helper_->run([&] { status = helper_->remove(path, removalMs_); });
    // status stays -1 when the helper gave no answer, and even an answer of 0 counts only if the
    // path is really gone.
    return status == 0 && isGone(path);
}

bool QvAuthorization::allocAuthorization()
{
    std::lock_guard lock(mutex_);
    return allocLocked();
}

// The caller must hold mutex_. The Helper and its thread are made on first use and kept. Only the
// process is started again when it is not running, for example after a failed removal discarded
// it.
bool QvAuthorization::allocLocked()
{
    if (!helper_)
        helper_ = std::make_unique<Helper>();
    bool held = false;
    helper_->run([&] { held = helper_->running(); });
    if (held)
        return true;
    const QString program = platform::Bundle::toolPath(QStringLiteral("authhelper"));
    if (program.isEmpty()) {
        // A missing helper program is logged with ENOENT as its error.
        platform::log(QStringLiteral("Error Creating Initial Authorization: %1").arg(ENOENT));
        return false;
    }
    platform::Elevation &elevation = *platform::services().elevation;
    helper_->run([&] { held = helper_->start(elevation, program, authorizationMs_); });
    return held;
}

bool QvAuthorization::freeAuthorization()
{
    std::lock_guard lock(mutex_);
    freeLocked();
    // Always reports true; problems while stopping are only logged.
    return true;
}

void QvAuthorization::freeLocked()
{
    if (helper_)
        helper_->run([this] { helper_->stop(); });
}

bool QvAuthorization::isValidAuth() const
{
    std::lock_guard lock(mutex_);
    bool held = false;
    if (helper_)
        helper_->run([&] { held = helper_->running(); });
    return held;
}

#include "shared/AdminSession.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Elevation.h"
#include "platform/Log.h"
#include "platform/RemovalRequest.h"
#include "platform/Services.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <sys/stat.h>

namespace {

// Whether the item is gone, looked at the way a removal reaches it (no whole-path lstat,
// which fails beyond the path limit).
bool isGone(const platform::RemovalRoot &root, const std::string &path)
{
    struct stat st {};
    const int error = platform::lookBelow(root, path, st).error;
    return error == ENOENT || error == ENOTDIR;
}

// A thread of its own that runs the calls handed to it, one at a time, each caller waiting for
// its own. The hand-over is a std::mutex and condition variable rather than Qt's blocking queued
// call, so that ThreadSanitizer sees it.
class SerialThread {
public:
    SerialThread() : state_(std::make_shared<State>())
    {
        platform::Dispatch::thread([state = state_] { state->serve(); });
    }

    // Runs what is still handed over, then waits until the thread has left.
    ~SerialThread()
    {
        std::unique_lock lock(state_->mutex);
        state_->closing = true;
        state_->changed.notify_all();
        state_->changed.wait(lock, [this] { return state_->ended; });
    }

    SerialThread(const SerialThread &) = delete;
    SerialThread &operator=(const SerialThread &) = delete;

    void call(const std::function<void()> &task)
    {
        std::unique_lock lock(state_->mutex);
        const uint64_t ticket = ++state_->handed;
        state_->tasks.push_back(&task);
        state_->changed.notify_all();
        state_->changed.wait(lock, [&] { return state_->done >= ticket; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<const std::function<void()> *> tasks;
        uint64_t handed = 0;
        uint64_t done = 0;
        bool closing = false;
        bool ended = false;

        void serve()
        {
            // A QProcess watches its pipes with socket notifiers, which need an event
            // dispatcher on their thread; making an event loop gives this thread one.
            QEventLoop dispatcher;
            std::unique_lock lock(mutex);
            for (;;) {
                changed.wait(lock, [this] { return !tasks.empty() || closing; });
                if (tasks.empty())
                    break;
                const std::function<void()> *task = tasks.front();
                tasks.pop_front();
                lock.unlock();
                (*task)();
                lock.lock();
                ++done;
                changed.notify_all();
            }
            ended = true;
            changed.notify_all();
        }
    };

    std::shared_ptr<State> state_;
};

} // namespace

// The helper process that holds the right. A QProcess belongs to one thread, and removals come
// from any worker, so the process lives on a thread of its own and every call is run there.
class AdminSession::Helper {
public:
    Helper() = default;

    ~Helper()
    {
        run([this] {
            delete process_; // ends the helper program if it still runs
            process_ = nullptr;
        });
    }

    void run(const std::function<void()> &task) { thread_.call(task); }

    // On the helper's thread from here on.

    bool running() const { return process_ && process_->state() == QProcess::Running; }

    // Starts the helper program with the right; false when it could not be started or the
    // right was refused.
    bool start(platform::Elevation &elevation, const QString &program, int timeoutMs)
    {
        stop();
        process_ = new QProcess;
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        elevation.start(*process_, program);
        if (!process_->waitForStarted(30000)) {
            platform::log(QStringLiteral("Error Creating Initial Authorization: %1: %2 did not start (%3)")
                              .arg(int(process_->error()))
                              .arg(program, process_->errorString()));
            discard();
            return false;
        }
        QByteArray line;
        if (!readLine(timeoutMs, line) || line != "ready") {
            const int status = process_->state() == QProcess::NotRunning ? process_->exitCode() : -1;
            platform::log(QStringLiteral("Copy Rights failed: %1: the administrator right was refused or %2 ended "
                                         "before it was ready")
                              .arg(status)
                              .arg(program));
            discard();
            return false;
        }
        return true;
    }

    // The helper's answer for one request: 0 when it removed the item, an errno value
    // otherwise, -1 when it gave no answer (it is then stopped and the right is gone). Once
    // `stopped` answers true the helper is told to cancel.
    int remove(const QByteArray &request, int timeoutMs, const std::function<bool()> &stopped)
    {
        if (process_->write(request) != request.size() || !process_->waitForBytesWritten(timeoutMs)) {
            platform::log(QStringLiteral("Creat Ret failed: %1: the removal request did not reach the helper (%2)")
                              .arg(int(process_->error()))
                              .arg(process_->errorString()));
            discard();
            return -1;
        }
        QByteArray line;
        if (!readLine(timeoutMs, line, stopped)) {
            platform::log(
                QStringLiteral("Removal with the administrator right gave no answer; the helper ended with %1")
                    .arg(process_->state() == QProcess::NotRunning ? process_->exitCode() : -1));
            discard();
            return -1;
        }
        bool ok = false;
        const int status = line.toInt(&ok);
        return ok ? status : EIO;
    }

    void stop()
    {
        if (!process_)
            return;
        process_->closeWriteChannel();
        if (!process_->waitForFinished(5000) || process_->exitStatus() != QProcess::NormalExit
            || process_->exitCode() != 0)
            platform::log(QStringLiteral("Free Rights failed: %1: the helper holding the administrator right did not "
                                         "end cleanly (%2)")
                              .arg(process_->exitCode())
                              .arg(process_->errorString()));
        discard();
    }

private:
    bool readLine(int timeoutMs, QByteArray &line, const std::function<bool()> &stopped = {})
    {
        // How often a removal looks whether it was stopped while the helper works.
        constexpr qint64 stopLookMs = 50;
        QDeadlineTimer deadline(timeoutMs);
        bool cancelled = false;
        while (!process_->canReadLine()) {
            if (process_->state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            if (stopped && !cancelled && stopped()) {
                static const QByteArray cancel("cancel", sizeof "cancel"); // with its NUL
                process_->write(cancel);
                cancelled = true;
            }
            qint64 wait = std::max<qint64>(1, deadline.remainingTime());
            if (stopped && !cancelled)
                wait = std::min(wait, stopLookMs);
            process_->waitForReadyRead(int(wait));
        }
        line = process_->readLine().trimmed();
        return true;
    }

    void discard()
    {
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(5000);
        }
        delete process_;
        process_ = nullptr;
    }

    QProcess *process_ = nullptr;
    SerialThread thread_; // last: ended first, while the members its calls use are still there
};

AdminSession &AdminSession::shared()
{
    // Never destroyed: the right stays held until the process ends.
    static AdminSession *instance = new AdminSession;
    return *instance;
}

AdminSession::AdminSession() = default;

AdminSession::~AdminSession()
{
    freeAuthorization();
}

void AdminSession::setTimeouts(int authorizationMs, int removalMs)
{
    std::lock_guard lock(mutex_);
    authorizationMs_ = authorizationMs;
    removalMs_ = removalMs;
}

bool AdminSession::tryRemovePath(const platform::RemovalRoot &root, const std::string &path, const Expected &expected)
{
    return !removePath(root, path, expected);
}

platform::PathError AdminSession::removePath(const platform::RemovalRoot &root, const std::string &path,
                                             const Expected &expected, const platform::RemovalWatch &watch)
{
    platform::ItemRemover remover;
    remover.setWatch(watch);
    remover.makeOwnFoldersDeletable([](const platform::PathError &error) {
        platform::log(platform::failureLine(QStringLiteral("Set deletable attributed failed"), error));
    });
    const platform::PathError error = remover.remove(root, path, expected);
    // Only missing rights are worth the administrator's: a link, another mount or a changed
    // item is refused with the right as well, and asking for it would be in vain.
    if ((error.error != EACCES && error.error != EPERM) || (watch.stopped && watch.stopped()))
        return error;
    return removeWithRightStatus(root, path, expected, watch.stopped);
}

bool AdminSession::removeItemAtPath(const platform::RemovalRoot &root, const std::string &path)
{
    return shared().removeWithRight(root, path);
}

bool AdminSession::removeWithRight(const platform::RemovalRoot &root, const std::string &path, const Expected &expected,
                                   const std::function<bool()> &stopped)
{
    return !removeWithRightStatus(root, path, expected, stopped);
}

platform::PathError AdminSession::removeWithRightStatus(const platform::RemovalRoot &root, const std::string &path,
                                                        const Expected &expected, const std::function<bool()> &stopped)
{
    if (path.empty())
        return {EINVAL, path};
    if (isGone(root, path))
        return {};
    if (stopped && stopped())
        return {ECANCELED, path}; // quitting asks for no password

    if (platform::services().elevation->isAdministrator()) {
        platform::ItemRemover remover;
        remover.setWatch({stopped, {}});
        return remover.remove(root, path, expected);
    }

    std::lock_guard lock(mutex_);
    if (!allocLocked())
        return {EACCES, path}; // the right was refused or could not be had
    int status = -1;
    const QByteArray bytes = QByteArray::fromStdString(platform::RemovalRequest{root, path, expected}.encode());
    helper_->run([&] { status = helper_->remove(bytes, removalMs_, stopped); });
    // The helper answers with the errno alone.
    if (status < 0)
        return {EIO, path};
    if (status == 0 && !isGone(root, path))
        return {EEXIST, path};
    return {status, status ? path : std::string()};
}

bool AdminSession::allocAuthorization()
{
    std::lock_guard lock(mutex_);
    return allocLocked();
}

bool AdminSession::allocLocked()
{
    if (!helper_)
        helper_ = std::make_unique<Helper>();
    bool held = false;
    helper_->run([&] { held = helper_->running(); });
    if (held)
        return true;
    const QString program = platform::Bundle::toolPath(QStringLiteral("authhelper"));
    if (program.isEmpty()) {
        platform::log(QStringLiteral("Error Creating Initial Authorization: %1: no authhelper in the bundle (%2)")
                          .arg(ENOENT)
                          .arg(platform::errnoText(ENOENT)));
        return false;
    }
    platform::Elevation &elevation = *platform::services().elevation;
    helper_->run([&] { held = helper_->start(elevation, program, authorizationMs_); });
    return held;
}

bool AdminSession::freeAuthorization()
{
    std::lock_guard lock(mutex_);
    freeLocked();
    return true;
}

void AdminSession::freeLocked()
{
    if (helper_)
        helper_->run([this] { helper_->stop(); });
}

bool AdminSession::isValidAuth() const
{
    std::lock_guard lock(mutex_);
    bool held = false;
    if (helper_)
        helper_->run([&] { held = helper_->running(); });
    return held;
}

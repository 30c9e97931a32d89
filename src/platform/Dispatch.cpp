#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

namespace {

// Detached workers: a task that waits at quit time never keeps the process alive.
class Pool {
public:
    void push(Dispatch::Task task)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        if (idle_ == 0 && threads_ < maxThreads()) {
            ++threads_;
            std::thread([this] { work(); }).detach();
        } else {
            ready_.notify_one();
        }
    }

private:
    static unsigned maxThreads() { return std::max(4u, std::thread::hardware_concurrency()); }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !queue_.empty(); });
            --idle_;
            Dispatch::Task task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Dispatch::Task> queue_;
    unsigned threads_ = 0;
    unsigned idle_ = 0;
};

Pool &pool()
{
    static Pool *instance = new Pool; // never destroyed: detached workers may still use it
    return *instance;
}

struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
};

// Workers waiting in mainSync, so that a quit can wake them at once.
struct Quit {
    std::mutex mutex;
    bool quitting = false;
    std::set<std::shared_ptr<Waiter>> waiters;
};

Quit &quit()
{
    static Quit *instance = new Quit; // never destroyed: detached workers may still wait
    return *instance;
}

void watchQuit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &Dispatch::beginQuit);
    });
}

} // namespace

void Dispatch::global(Task task)
{
    pool().push(std::move(task));
}

void Dispatch::thread(Task task)
{
    QThread *thread = QThread::create(std::move(task));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void Dispatch::mainAsync(Task task, QObject *context)
{
    QObject *target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

bool Dispatch::isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void Dispatch::beginQuit()
{
    Quit &state = quit();
    std::lock_guard lock(state.mutex);
    state.quitting = true;
    for (const auto &waiter : state.waiters) {
        std::lock_guard waiterLock(waiter->mutex);
        waiter->abandoned = true;
        waiter->done.notify_all();
    }
    state.waiters.clear();
}

bool Dispatch::isQuitting()
{
    Quit &state = quit();
    std::lock_guard lock(state.mutex);
    return state.quitting;
}

bool Dispatch::mainSync(const Task &task)
{
    if (isMainThread()) {
        task();
        return true;
    }
    watchQuit();
    auto waiter = std::make_shared<Waiter>();
    Quit &state = quit();
    {
        std::lock_guard lock(state.mutex);
        if (state.quitting)
            return false;
        state.waiters.insert(waiter);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiter, task] {
            {
                std::lock_guard lock(waiter->mutex);
                if (waiter->abandoned)
                    return;
            }
            task();
            std::lock_guard lock(waiter->mutex);
            waiter->finished = true;
            waiter->done.notify_all();
        },
        Qt::QueuedConnection);
    bool finished;
    {
        std::unique_lock lock(waiter->mutex);
        waiter->done.wait(lock, [&] { return waiter->finished || waiter->abandoned; });
        finished = waiter->finished;
    }
    std::lock_guard lock(state.mutex);
    state.waiters.erase(waiter);
    return finished;
}

} // namespace platform

#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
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
};

std::mutex quitMutex;
bool quitting = false;

void watchQuit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            std::lock_guard lock(quitMutex);
            quitting = true;
        });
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

void Dispatch::main(Task task, QObject *context)
{
    QObject *target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

bool Dispatch::isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool Dispatch::mainSync(const Task &task)
{
    if (isMainThread()) {
        task();
        return true;
    }
    watchQuit();
    auto waiter = std::make_shared<Waiter>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiter, task] {
            task();
            std::lock_guard lock(waiter->mutex);
            waiter->finished = true;
            waiter->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(waiter->mutex);
    // Wake now and then to see whether the application is quitting: then the main loop
    // will never run the task and the worker must not wait for ever.
    while (!waiter->finished) {
        if (waiter->done.wait_for(lock, std::chrono::milliseconds(100), [&] { return waiter->finished; }))
            break;
        std::lock_guard quitLock(quitMutex);
        if (quitting)
            return false;
    }
    return true;
}

} // namespace platform

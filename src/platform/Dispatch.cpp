#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sched.h>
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

unsigned Dispatch::processorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

void Dispatch::parallelFor(size_t count, const std::function<void(size_t)> &body,
                           const std::atomic<bool> *stop, unsigned width)
{
    // Shared with the helpers: one that starts after the caller has returned finds no index
    // left and touches nothing else.
    struct Run {
        std::atomic<size_t> next{0};
        std::mutex mutex;
        std::condition_variable idle;
        size_t running = 0;
    };
    auto run = std::make_shared<Run>();
    auto take = [run, count, stop, &body] {
        for (;;) {
            {
                std::lock_guard lock(run->mutex);
                if (run->next >= count)
                    return;
                if (stop && stop->load(std::memory_order_relaxed)) {
                    run->next = count; // later helpers must not look at `stop` again
                    return;
                }
                ++run->running;
            }
            const size_t index = run->next++;
            if (index < count)
                body(index);
            std::lock_guard lock(run->mutex);
            if (--run->running == 0)
                run->idle.notify_all();
        }
    };
    const size_t helpers = std::min<size_t>(width ? width : processorCount(), count) - (count ? 1 : 0);
    for (size_t i = 0; i < helpers; ++i)
        global(take);
    take();
    std::unique_lock lock(run->mutex);
    run->idle.wait(lock, [&] { return run->running == 0; });
}

} // namespace platform

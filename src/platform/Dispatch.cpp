#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sched.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Detached workers: a task that waits at quit time never keeps the process alive.
class Pool {
public:
    void push(Dispatch::Task task)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        // Idle threads already woken count until they take their task: tasks queued in one
        // go need a thread each.
        if (queue_.size() > idle_ && threads_ < maxThreads()) {
            ++threads_;
            std::thread([this] { work(); }).detach();
        } else {
            ready_.notify_one();
        }
    }

private:
    // At least a few, since tasks of this queue may wait on one another; otherwise one per
    // processor the process may run on, not per processor the machine has.
    static unsigned maxThreads() { return std::max(4u, Dispatch::processorCount()); }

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

// Tasks for the main thread. They wait in a queue of our own under a std::mutex, and the main
// thread is woken through an eventfd that a socket notifier of its own watches. Handing the
// tasks over through Qt's event queue instead would hide the hand-over from ThreadSanitizer,
// since the distribution's Qt is not built with it.
class MainQueue {
public:
    void push(Dispatch::Task task)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        wake();
    }

    // On the main thread, as the application object is made: from now on it runs the tasks.
    void attach(QCoreApplication *app)
    {
        std::lock_guard lock(mutex_);
        if (wakeFd_ < 0)
            wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0)
            qFatal("Pumicor cannot make its main thread's wake-up: %s", strerror(errno));
        auto *notifier = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { drain(); });
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &Dispatch::beginQuit);
        wakePending_ = false;
        if (!queue_.empty())
            wake();
    }

private:
    void wake()
    {
        if (wakePending_ || wakeFd_ < 0)
            return;
        wakePending_ = true;
        const uint64_t one = 1;
        while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // One task at a time, the lock let go while it runs: a task may queue more, or run an
    // event loop of its own that drains the rest.
    void drain()
    {
        uint64_t count;
        while (read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
        }
        std::unique_lock lock(mutex_);
        wakePending_ = false;
        while (!queue_.empty()) {
            Dispatch::Task task = std::move(queue_.front());
            queue_.pop_front();
            if (!queue_.empty())
                wake(); // the task may run an event loop of its own, which then runs the rest
            lock.unlock();
            task();
            task = {};
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::deque<Dispatch::Task> queue_;
    int wakeFd_ = -1; // made once and kept, so a later application object reuses it
    bool wakePending_ = false;
};

MainQueue &mainQueue()
{
    static MainQueue *instance = new MainQueue; // never destroyed: detached workers may still queue
    return *instance;
}

void attachMainQueue()
{
    mainQueue().attach(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachMainQueue)

void Dispatch::global(Task task)
{
    pool().push(std::move(task));
}

void Dispatch::thread(Task task)
{
    // Detached like the global queue's threads: one still running at quit time does not hold
    // the process up.
    std::thread(std::move(task)).detach();
}

void Dispatch::mainAsync(Task task)
{
    mainQueue().push(std::move(task));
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
    auto waiter = std::make_shared<Waiter>();
    Quit &state = quit();
    {
        std::lock_guard lock(state.mutex);
        if (state.quitting)
            return false;
        state.waiters.insert(waiter);
    }
    mainQueue().push([waiter, task] {
        {
            std::lock_guard lock(waiter->mutex);
            if (waiter->abandoned)
                return;
        }
        task();
        std::lock_guard lock(waiter->mutex);
        waiter->finished = true;
        waiter->done.notify_all();
    });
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

unsigned Dispatch::processorCount()
{
    // Under taskset, a container's CPU limit or a cgroup's cpuset the machine has more
    // processors than the process may use; threads beyond these only take turns.
    for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 2) {
        cpu_set_t *set = CPU_ALLOC(processors);
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read)
            return unsigned(std::max(1, count));
        if (errno != EINVAL) // EINVAL: the kernel's mask is larger than this one
            break;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void Dispatch::parallelFor(size_t count, const std::function<void(size_t)> &body, const std::atomic<bool> *stop,
                           unsigned width)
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

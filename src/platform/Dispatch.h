#pragma once

#include <QPointer>

#include <atomic>
#include <cstddef>
#include <functional>

namespace platform {

// Hand-offs between the main thread and workers.
class Dispatch {
public:
    using Task = std::function<void()>;

    // Runs the task on the global queue: a pool of our own whose threads never hold up
    // the application's exit.
    static void global(Task task);
    // Runs the task on a new thread of its own.
    static void thread(Task task);
    // Queues the task on the main thread and returns at once.
    static void mainAsync(Task task);
    // The same, but the task is dropped when `context` is gone by the time it would run. A
    // worker passes a guard made on the main thread when its run started: a raw pointer
    // could be deleted on the main thread meanwhile, and cannot be looked at from a worker.
    template <typename T> static void mainAsync(Task task, QPointer<T> context)
    {
        mainAsync([task = std::move(task), context = std::move(context)] {
            if (context)
                task();
        });
    }
    // Runs the task on the main thread and waits for it (directly when already there).
    // Returns false without running it once the application is quitting: a waiting worker
    // is woken then, since the main loop will never run the task.
    static bool mainSync(const Task &task);
    static bool isMainThread();

    // Runs body(0) ... body(count - 1), spread over the global queue's threads and the
    // calling thread, with at most `width` (0: as many as the processors this process may
    // run on) at once, and returns when all have ended. The caller works too, so a task of
    // the global queue may call it even when every other thread of the queue is busy.
    // Once `stop` is set, indices not yet begun are left out.
    static void parallelFor(size_t count, const std::function<void(size_t)> &body,
                            const std::atomic<bool> *stop = nullptr, unsigned width = 0);
    // The processors this process may run on (its affinity mask), at least 1.
    static unsigned processorCount();
    // From now on no hand-over waits: the application is quitting (its aboutToQuit calls it).
    static void beginQuit();
    static bool isQuitting();
};

} // namespace platform

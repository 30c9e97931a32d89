#pragma once

#include <functional>

class QObject;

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
    // Queues the task on the main thread and returns at once. With a context object the
    // task is dropped when that object is gone.
    static void mainAsync(Task task, QObject *context = nullptr);
    // Runs the task on the main thread and waits for it (directly when already there).
    // Returns false without running it once the application is quitting: a waiting worker
    // is woken then, since the main loop will never run the task.
    static bool mainSync(const Task &task);
    static bool isMainThread();
    // From now on no hand-over waits: the application is quitting (its aboutToQuit calls it).
    static void beginQuit();
    static bool isQuitting();
};

} // namespace platform

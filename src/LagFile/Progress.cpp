/*
 * A process-wide pause gate. The interface flips or sets paused_, and workers call isPause, which
 * blocks until the gate opens or their stop flag is set. wake lets waiting workers check their
 * stop flag again without changing paused_.
 */
#include "LagFile/Progress.h"

Progress &Progress::shareInit()
{
    static Progress *instance = new Progress; // never destroyed: a paused worker may outlive exit
    return *instance;
}

void Progress::isContinue()
{
    std::lock_guard lock(mutex_);
    paused_ = !paused_;
    changed_.notify_all();
}

void Progress::setIsScanPause(bool paused)
{
    std::lock_guard lock(mutex_);
    paused_ = paused;
    changed_.notify_all();
}

void Progress::wake()
{
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void Progress::isPause(const std::atomic<bool> *stop)
{
    // The unlocked check keeps the common unpaused case from taking the mutex.
    if (!paused_.load(std::memory_order_relaxed))
        return;
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait(lock, [&] { return !paused_ || (stop && stop->load()); });
    --waiting_;
}

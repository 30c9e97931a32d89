/*
 * Blocks scan threads while the shared pause flag is set. Every change of the flag, and every
 * wake(), notifies all waiters, which then recheck the flag and their stop flag under the mutex.
 */
#include "largefiles/ScanPauseGate.h"

void ScanPauseGate::isContinue()
{
    std::lock_guard lock(mutex_);
    paused_ = !paused_;
    changed_.notify_all();
}

void ScanPauseGate::setIsScanPause(bool paused)
{
    std::lock_guard lock(mutex_);
    paused_ = paused;
    changed_.notify_all();
}

void ScanPauseGate::wake()
{
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void ScanPauseGate::waitWhilePaused(const std::atomic<bool> *stop)
{
    // An unpaused scan returns without locking. A clear made before the wait is still seen,
    // because the predicate is checked under the lock.
    if (!paused_.load(std::memory_order_relaxed))
        return;
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait(lock, [&] { return !paused_ || (stop && stop->load()); });
    --waiting_;
}

#pragma once

#include "platform/Dispatch.h"

#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

namespace platform {

// Jobs that may add more jobs (the folders of a walk), worked through by several threads
// at once. The job added last is taken first, so that a walk goes deep before it goes wide
// and few folders stay open; jobs added together are taken in the order given.
template <typename Job> class JobStack {
public:
    void push(std::vector<Job> jobs)
    {
        if (jobs.empty())
            return;
        {
            std::lock_guard lock(mutex_);
            std::move(jobs.rbegin(), jobs.rend(), std::back_inserter(jobs_));
        }
        // Wakes no more threads than there are new jobs: in a long chain of folders, one job
        // at a time, waking every idle thread for each would cost more than the job.
        if (jobs.size() == 1)
            changed_.notify_one();
        else
            changed_.notify_all();
    }

    bool empty() const
    {
        std::lock_guard lock(mutex_);
        return jobs_.empty();
    }

    // Runs `run` on every job, those it adds included, on up to `width` threads (the caller's
    // among them), each with a scratch of its own that lasts while it works; returns when none
    // is queued and none runs that could queue more.
    template <typename Scratch> void work(unsigned width, const std::function<void(Job &, Scratch &)> &run)
    {
        Dispatch::parallelFor(width, [&](size_t) {
            Scratch scratch;
            drain([&](Job &job) { run(job, scratch); });
        });
    }

private:
    void drain(const std::function<void(Job &)> &run)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !jobs_.empty() || running_ == 0; });
            if (jobs_.empty())
                return;
            Job job = std::move(jobs_.back());
            jobs_.pop_back();
            ++running_;
            lock.unlock();
            run(job);
            lock.lock();
            if (--running_ == 0 && jobs_.empty())
                changed_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Job> jobs_;
    unsigned running_ = 0;
};

} // namespace platform

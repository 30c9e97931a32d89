#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Threads that arrive wait for one another until `count` have been inside at once, or until a
// deadline shows they never will be; most() is the largest number that were inside at once.
class Gathering {
public:
    explicit Gathering(int count) : count_(count) {}

    void arrive()
    {
        std::unique_lock lock(mutex_);
        most_ = std::max(most_, ++inside_);
        arrived_.notify_all();
        if (!arrived_.wait_for(lock, std::chrono::seconds(2), [&] { return most_ >= count_ || gaveUp_; }))
            gaveUp_ = true; // the others wait no longer either
        --inside_;
    }
    int most()
    {
        std::lock_guard lock(mutex_);
        return most_;
    }

private:
    const int count_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    int inside_ = 0;
    int most_ = 0;
    bool gaveUp_ = false;
};

#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The pause flag of the Large File Cleaner's scans. It belongs to the page, not to one scan:
// a scan started while it is set begins paused.
class ScanPauseGate {
public:
    // Flips the flag.
    void isContinue();
    // Returns once the flag is clear, or at once when `stop` is set. A waiting scan wakes
    // as soon as the flag is cleared or wake() is called.
    void waitWhilePaused(const std::atomic<bool> *stop = nullptr);
    // Wakes every waiting scan so that it can see its stop flag.
    void wake();

    bool isScanPause() const { return paused_.load(); }
    // How many scans wait in waitWhilePaused now.
    int waiting() const { return waiting_.load(); }
    void setIsScanPause(bool paused);

private:
    std::atomic<bool> paused_{false};
    std::atomic<int> waiting_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <utility>

class QObject;

namespace platform {

// A task that a clock repeats until this is stopped or destroyed. Made and stopped on the
// main thread.
class Repeat {
public:
    Repeat() = default;
    explicit Repeat(std::function<void()> stop) : stop_(std::move(stop)) {}
    Repeat(Repeat &&other) noexcept : stop_(std::exchange(other.stop_, {})) {}
    Repeat &operator=(Repeat &&other) noexcept;
    Repeat(const Repeat &) = delete;
    Repeat &operator=(const Repeat &) = delete;
    ~Repeat() { stop(); }

    void stop();
    bool isActive() const { return bool(stop_); }

private:
    std::function<void()> stop_;
};

// The time and the delays of the behaviour (a hold of 0.2 s, a pause of 1.5 s before a page
// turns, a poll every 3 s). Tests put a clock in place that moves only when they say.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock; only differences mean anything.
    virtual qint64 now() const = 0;
    // Runs `task` on the main thread `ms` from now, unless `context` is gone by then.
    virtual void after(int ms, QObject *context, std::function<void()> task) = 0;
    // Runs `task` on the main thread every `ms` from now on, until the answer is stopped or
    // `context` is gone.
    [[nodiscard]] virtual Repeat every(int ms, QObject *context, std::function<void()> task) = 0;
    // Blocks the calling worker for `ms`, or less once `stop` is set.
    virtual void sleep(int ms, const std::atomic<bool> &stop) = 0;
};

class QtClock : public Clock {
public:
    qint64 now() const override;
    void after(int ms, QObject *context, std::function<void()> task) override;
    Repeat every(int ms, QObject *context, std::function<void()> task) override;
    void sleep(int ms, const std::atomic<bool> &stop) override;
};

} // namespace platform

#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

namespace platform {

// The time and the delays of the behaviour (a hold of 0.2 s, a pause of 1.5 s before a page
// turns). Tests put a clock in place that moves only when they say.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock; only differences mean anything.
    virtual qint64 now() const = 0;
    // Runs `task` on the main thread `ms` from now, unless `context` is gone by then.
    virtual void after(int ms, QObject *context, std::function<void()> task) = 0;
};

class QtClock : public Clock {
public:
    qint64 now() const override;
    void after(int ms, QObject *context, std::function<void()> task) override;
};

} // namespace platform

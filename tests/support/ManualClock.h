#pragma once

#include "platform/Clock.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

// A clock that moves only when the test advances it; the delays that come due then run in
// the order they are due, a repeating task once for each period that has passed.
class ManualClock : public platform::Clock {
public:
    qint64 now() const override { return now_.load(); }
    void after(int ms, QObject *context, std::function<void()> task) override;
    platform::Repeat every(int ms, QObject *context, std::function<void()> task) override;
    // Returns at once, the time moved on by `ms`; nothing that comes due runs meanwhile.
    void sleep(int ms, const std::atomic<bool> &stop) override;

    void advance(qint64 ms);
    // Delays and repeats still waiting to run.
    size_t pending() const;

private:
    struct Delay {
        qint64 due;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> task;
        qint64 period = 0; // a repeat's; 0 for a delay that runs once
        std::shared_ptr<bool> stopped = std::make_shared<bool>(false);

        bool isLive() const { return !*stopped && (!hasContext || context); }
    };
    // Workers read the time too (a disk refresh stamps its reading); only the test moves it.
    std::atomic<qint64> now_{1000000};
    std::vector<Delay> pending_;
};

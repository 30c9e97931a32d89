#pragma once

#include "platform/Clock.h"

#include <QPointer>

#include <vector>

// A clock that moves only when the test advances it; the delays that come due then run in
// the order they are due.
class ManualClock : public platform::Clock {
public:
    qint64 now() const override { return now_; }
    void after(int ms, QObject *context, std::function<void()> task) override;

    void advance(qint64 ms);
    size_t pending() const { return pending_.size(); }

private:
    struct Delay {
        qint64 due;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> task;
    };
    qint64 now_ = 1000000;
    std::vector<Delay> pending_;
};

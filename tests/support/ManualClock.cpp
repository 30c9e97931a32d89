#include "support/ManualClock.h"

#include <algorithm>

void ManualClock::after(int ms, QObject *context, std::function<void()> task)
{
    pending_.push_back({now_ + ms, context != nullptr, context, std::move(task)});
}

platform::Repeat ManualClock::every(int ms, QObject *context, std::function<void()> task)
{
    // A period of 0 would come due again at once, for ever.
    Delay delay{now_ + std::max(ms, 1), context != nullptr, context, std::move(task), std::max(ms, 1)};
    // Only a flag: the repeat may outlive this clock.
    platform::Repeat repeat([stopped = delay.stopped] { *stopped = true; });
    pending_.push_back(std::move(delay));
    return repeat;
}

void ManualClock::sleep(int ms, const std::atomic<bool> &)
{
    now_ += ms;
}

size_t ManualClock::pending() const
{
    return size_t(std::count_if(pending_.begin(), pending_.end(), [](const Delay &d) { return d.isLive(); }));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 until = now_.load() + ms;
    for (;;) {
        // A task may add delays of its own; take the earliest due each time.
        auto next = std::min_element(pending_.begin(), pending_.end(),
                                     [](const Delay &a, const Delay &b) { return a.due < b.due; });
        if (next == pending_.end() || next->due > until)
            break;
        Delay delay = std::move(*next);
        pending_.erase(next);
        now_ = delay.due;
        if (!delay.isLive())
            continue;
        delay.task();
        if (delay.period > 0 && delay.isLive()) {
            delay.due += delay.period;
            pending_.push_back(std::move(delay));
        }
    }
    now_ = until;
}

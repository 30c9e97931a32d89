#include "support/ManualClock.h"

#include <algorithm>

void ManualClock::after(int ms, QObject *context, std::function<void()> task)
{
    pending_.push_back({now_ + ms, context != nullptr, context, std::move(task)});
}

void ManualClock::advance(qint64 ms)
{
    const qint64 until = now_ + ms;
    for (;;) {
        // A task may add delays of its own; take the earliest due each time.
        auto next = std::min_element(pending_.begin(), pending_.end(),
                                     [](const Delay &a, const Delay &b) { return a.due < b.due; });
        if (next == pending_.end() || next->due > until)
            break;
        Delay delay = std::move(*next);
        pending_.erase(next);
        now_ = delay.due;
        if (!delay.hasContext || delay.context)
            delay.task();
    }
    now_ = until;
}

#include "kit/ProgressCreep.h"

#include <algorithm>

namespace {

// The share of the way to the ceiling covered at each tick.
constexpr float creepShare = 0.08f;

} // namespace

ProgressCreep::ProgressCreep(std::shared_ptr<platform::Clock> clock, std::function<void(float)> show, int intervalMs,
                             QObject *parent)
    : QObject(parent), clock_(std::move(clock)), show_(std::move(show)), intervalMs_(intervalMs)
{
}

void ProgressCreep::reach(float value, float ceiling)
{
    value_ = std::max(value_, value);
    ceiling_ = ceiling;
    show_(value_);
    if (ceiling_ <= value_) {
        creeping_.stop();
        return;
    }
    // Each report starts the interval afresh.
    creeping_ = clock_->every(intervalMs_, this, [this] {
        value_ += (ceiling_ - value_) * creepShare;
        show_(value_);
    });
}

void ProgressCreep::stop(float value)
{
    creeping_.stop();
    value_ = value;
    ceiling_ = value;
    show_(value_);
}

void ProgressCreep::stop()
{
    creeping_.stop();
}

#include "kit/ProgressCreep.h"

#include "platform/Services.h"

#include <algorithm>

namespace {

// The share of the way to the ceiling covered at each tick.
constexpr float creepShare = 0.08f;

} // namespace

ProgressCreep::ProgressCreep(std::function<void(float)> show, int intervalMs, QObject *parent)
    : QObject(parent), show_(std::move(show)), intervalMs_(intervalMs), clock_(platform::services().clock)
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
    // Each report starts the interval afresh: steady reports leave nothing to creep.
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

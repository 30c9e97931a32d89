#include "kit/ProgressCreep.h"

#include <algorithm>

namespace {

// The share of the way to the ceiling covered at each tick.
constexpr float creepShare = 0.08f;

} // namespace

ProgressCreep::ProgressCreep(std::function<void(float)> show, int intervalMs, QObject *parent)
    : QObject(parent), show_(std::move(show))
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        value_ += (ceiling_ - value_) * creepShare;
        show_(value_);
    });
}

void ProgressCreep::reach(float value, float ceiling)
{
    value_ = std::max(value_, value);
    ceiling_ = ceiling;
    show_(value_);
    if (ceiling_ > value_)
        timer_.start();
    else
        timer_.stop();
}

void ProgressCreep::stop(float value)
{
    timer_.stop();
    value_ = value;
    ceiling_ = value;
    show_(value_);
}

void ProgressCreep::stop()
{
    timer_.stop();
}

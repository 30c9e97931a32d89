#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <functional>
#include <memory>

// Keeps a progress bar moving while one step of long work is under way. The work reports the
// value it has reached and how far its current step goes; in between, the shown value creeps
// toward that ceiling, ever slower, and never reaches it, so that the bar moves at least
// once a second without claiming more than the step.
class ProgressCreep : public QObject {
    Q_OBJECT
public:
    ProgressCreep(std::shared_ptr<platform::Clock> clock, std::function<void(float)> show, int intervalMs = 400,
                  QObject *parent = nullptr);

    // Shows `value` (never less than what is shown now) and creeps toward `ceiling`.
    void reach(float value, float ceiling);
    // Shows `value` as it is and stops creeping.
    void stop(float value);
    void stop();
    float value() const { return value_; }
    bool isCreeping() const { return creeping_.isActive(); }

private:
    std::shared_ptr<platform::Clock> clock_;
    std::function<void(float)> show_;
    int intervalMs_;
    platform::Repeat creeping_;
    float value_ = 0;
    float ceiling_ = 0;
};

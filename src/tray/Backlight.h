#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BrightnessBus;

// The displays' brightness, 0 to 1: each backlight of <sysfs>/class/backlight is a display,
// in name order. Read from sysfs, written through the session bus (a user may not write sysfs).
class Backlight {
public:
    Backlight(QString sysfsRoot, std::shared_ptr<BrightnessBus> bus);

    // The first display that answers, or -1 when none does.
    float getBrightness() const;
    // Sets every display. A value that is not a number from 0 to 1 is refused; the lowest
    // values give the lowest level that keeps the backlight on, never 0, which switches many
    // laptop panels off.
    void setBrightness(float value) const;

    // The level written for `fraction` on a backlight whose highest level is `max`, or nothing
    // when `fraction` is refused.
    static std::optional<long> level(double fraction, long max);
    // 1, or a hundredth of the highest level where that is more.
    static long lowestLevel(long max);

private:
    // The backlights; none, and a log line, when the folder cannot be listed.
    QStringList displays() const;
    QString folder() const;

    QString sysfsRoot_;
    std::shared_ptr<BrightnessBus> bus_;
};

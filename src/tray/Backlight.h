#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class BrightnessBus;

// The displays' brightness, 0 to 1: each backlight of <sysfs>/class/backlight is a display,
// in name order. Read from sysfs, written through the session bus (a user may not write sysfs).
class Backlight {
public:
    Backlight(QString sysfsRoot, std::shared_ptr<BrightnessBus> bus);

    // The first display that answers, or -1 when none does.
    float get_brightness() const;
    // Sets every display.
    void set_brightness(float value) const;

private:
    // The backlights, or nothing with `error` set when the folder cannot be listed.
    QStringList displays(int *error) const;
    QString folder() const;

    QString sysfsRoot_;
    std::shared_ptr<BrightnessBus> bus_;
};

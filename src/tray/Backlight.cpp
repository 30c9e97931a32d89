/*
 * Reads and sets display backlight brightness. Each subdirectory of <root>/class/backlight counts
 * as a display. Reading walks them in name order and returns the first fraction it can compute.
 * Setting turns the fraction into a level for each display, using that display's max_brightness,
 * and hands the level to the BrightnessBus. Failures for each display are logged with an errno
 * code, and readNumber maps file problems to those codes.
 */
#include "tray/Backlight.h"

#include "platform/Log.h"
#include "tray/BrightnessBus.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// The number in a sysfs attribute file, or -1 with `error` set.
long readNumber(const QString &path, int *error)
{
    QFile file(path);
    // A permissions error becomes EACCES; every other open failure becomes ENOENT.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT;
        return -1;
    }
    bool ok = false;
    // Reads at most 64 bytes. Negative or unparsable content counts as EINVAL.
    const long value = file.read(64).trimmed().toLong(&ok);
    if (!ok || value < 0) {
        *error = EINVAL;
        return -1;
    }
    return value;
}

} // namespace

Backlight::Backlight(QString sysfsRoot, std::shared_ptr<BrightnessBus> bus)
    : sysfsRoot_(std::move(sysfsRoot)), bus_(std::move(bus))
{
}

QString Backlight::folder() const
{
    return sysfsRoot_ + "/class/backlight";
}

QStringList Backlight::displays() const
{
    const QDir dir(folder());
    if (!dir.exists()) {
        platform::log(QString::asprintf("cannot get list of displays (error %d)", ENOENT) + ": " + folder() + ": "
                      + platform::errnoText(ENOENT));
        return {};
    }
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

float Backlight::getBrightness() const
{
    const QStringList names = displays();
    for (int i = 0; i < names.size(); ++i) {
        const QString base = folder() + '/' + names[i];
        int error = 0;
        const long max = readNumber(base + "/max_brightness", &error);
        // The current level is read only when max is positive, so a zero max never reaches the
        // division.
        const long now = max > 0 ? readNumber(base + "/brightness", &error) : -1;
        if (max > 0 && now >= 0)
            return float(std::min(1.0, double(now) / double(max)));
        // A zero max is logged as EINVAL; a failed read keeps the error that readNumber set.
        if (max == 0)
            error = EINVAL;
        platform::log(QString::asprintf("failed to get brightness of display 0x%x (error %d)", i, error) + ": " + base
                      + ": " + platform::errnoText(error));
    }
    return -1;
}

long Backlight::lowestLevel(long max)
{
    // The ceiling of max / 100, at least 1: max 255 gives (255 + 99) / 100 = 3, and max 50 gives
    // 1.
    return std::max(1L, (max + 99) / 100);
}

std::optional<long> Backlight::level(double fraction, long max)
{
    // Written as a negated range test so that NaN fails it and is refused.
    if (!(fraction >= 0.0 && fraction <= 1.0) || max <= 0)
        return std::nullopt;
    // Example on max 255: fraction 0.5 gives lround(127.5) = 128, while fraction 0 and fraction
    // 0.01 (2.55 rounds to 3) both give the floor 3.
    return std::max(lowestLevel(max), std::lround(fraction * double(max)));
}

void Backlight::setBrightness(float value) const
{
    if (!(value >= 0.0f && value <= 1.0f)) {
        platform::log(QString::asprintf("Brightness %f refused: not between 0 and 1", double(value)));
        return;
    }
    const QStringList names = displays();
    for (int i = 0; i < names.size(); ++i) {
        int error = 0;
        const long max = readNumber(folder() + '/' + names[i] + "/max_brightness", &error);
        if (max > 0)
            error = bus_->setBrightness("backlight", names[i], quint32(*level(value, max)));
        else if (max == 0)
            error = EINVAL;
        if (error)
            platform::log(QString::asprintf("Failed to set brightness of display 0x%x (error %d)", i, error) + ": "
                          + folder() + '/' + names[i] + ": " + platform::errnoText(error));
    }
}

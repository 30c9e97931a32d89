/*
 * Reads the system version through platform::SystemVersion, logging the error and falling back to
 * 10.0.0 when the query fails, and packs major and minor into one comparable integer.
 */
#include "shared/SystemFacts.h"

#include "platform/Log.h"
#include "platform/SystemVersion.h"

#include <QString>

void SystemFacts::version(platform::SystemVersion &system, uint32_t *major, uint32_t *minor, uint32_t *bugFix)
{
    platform::SystemVersion::Numbers numbers;
    if (const long error = system.query(numbers); error != 0) {
        platform::log(QString("Unable to obtain system version: %1").arg(error));
        numbers = {10, 0, 0};
    }
    if (major)
        *major = numbers.major;
    if (minor)
        *minor = numbers.minor;
    if (bugFix)
        *bugFix = numbers.bugFix;
}

int32_t SystemFacts::versionNumber(platform::SystemVersion &system)
{
    uint32_t major = 0, minor = 0;
    version(system, &major, &minor, nullptr);
    // Minors below 10 get a leading zero so the text reads as major*100+minor; 13.12 gives "1312".
    const QString text = QString::number(major) + (minor < 10 ? "0" : "") + QString::number(minor);
    platform::log("verSion----------" + text);
    return text.toInt();
}

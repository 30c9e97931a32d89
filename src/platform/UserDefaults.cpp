/*
 * Reads and writes the user's defaults through the services' defaults store, and gives
 * "AppleLanguages" a fallback. LinuxUserDefaults keeps the defaults in a property list in the
 * config folder. One process-wide mutex makes reads and writes from different threads take turns
 * on that file.
 */
#include "platform/UserDefaults.h"

#include "platform/ConfigDir.h"
#include "platform/Services.h"
#include "platform/UserPropertyList.h"

#include <QLocale>
#include <QMutex>

#include <algorithm>

namespace platform {

namespace {

QMutex &fileMutex()
{
    // A function-local static, built on first use and shared by every LinuxUserDefaults.
    static QMutex mutex;
    return mutex;
}

} // namespace

QVariant UserDefaults::value(const QString &key)
{
    const QVariant stored = services().defaults->read(key);
    if (key != QLatin1String("AppleLanguages"))
        return stored;
    // Anything but a list of language names counts as not stored.
    if (stored.typeId() == QMetaType::QStringList && !stored.toStringList().isEmpty())
        return stored;
    // A variant list counts only when every item is text, as ["de-DE", "en"]; otherwise the system
    // locale's interface languages stand in.
    const QVariantList list = stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList();
    const bool allText =
        std::all_of(list.begin(), list.end(), [](const QVariant &item) { return item.typeId() == QMetaType::QString; });
    return !list.isEmpty() && allText ? stored : QVariant(QLocale::system().uiLanguages());
}

bool UserDefaults::setValue(const QString &key, const QVariant &value)
{
    return services().defaults->write(key, value);
}

QString LinuxUserDefaults::path()
{
    return ConfigDir::path() + "/defaults.plist";
}

QVariant LinuxUserDefaults::read(const QString &key) const
{
    QMutexLocker lock(&fileMutex());
    return UserPropertyList(path()).read().value(key);
}

bool LinuxUserDefaults::write(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&fileMutex());
    return UserPropertyList(ConfigDir::filePath("defaults.plist")).setValue(key, value);
}

} // namespace platform

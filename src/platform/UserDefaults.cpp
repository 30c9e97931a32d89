#include "platform/UserDefaults.h"

#include "platform/ConfigDir.h"
#include "platform/UserPropertyList.h"
#include "platform/Services.h"

#include <QLocale>
#include <QMutex>

namespace platform {

namespace {

QMutex &fileMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

QVariant UserDefaults::value(const QString &key)
{
    const QVariant stored = services().defaults->read(key);
    if (!stored.isValid() && key == QLatin1String("AppleLanguages"))
        return QLocale::system().uiLanguages();
    return stored;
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

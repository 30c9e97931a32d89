#include "platform/UserDefaults.h"

#include "platform/ConfigDir.h"
#include "platform/PropertyList.h"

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

QString UserDefaults::path()
{
    return ConfigDir::path() + "/defaults.plist";
}

QVariant UserDefaults::value(const QString &key)
{
    QVariant stored;
    {
        QMutexLocker lock(&fileMutex());
        stored = PropertyList::read(path()).toMap().value(key);
    }
    if (!stored.isValid() && key == QLatin1String("AppleLanguages"))
        return QLocale::system().uiLanguages();
    return stored;
}

bool UserDefaults::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&fileMutex());
    const QString file = ConfigDir::filePath("defaults.plist");
    QVariantMap map = PropertyList::read(file).toMap();
    map.insert(key, value);
    return PropertyList::write(file, map);
}

} // namespace platform

/*
 * Reads and writes the settings list by laying the per-user list over the bundle's list, both
 * under one process-wide mutex. The static SettingsList calls forward to the settings entry of
 * services(), so that entry must be set before they are used. LinuxSettingsList reads the bundle
 * list afresh on each call and refuses both reads and writes when that list is missing or not a
 * map.
 */
#include "platform/SettingsList.h"

#include "platform/Bundle.h"
#include "platform/ConfigDir.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/UserPropertyList.h"

#include <QMutex>

namespace platform {

namespace {

QMutex &fileMutex()
{
    // A function-local static made on first use, so reads and writes from any thread share one
    // lock.
    static QMutex mutex;
    return mutex;
}

bool readBundle(QVariantMap &map)
{
    const QString path = LinuxSettingsList::bundlePath();
    if (path.isEmpty())
        return false;
    const QVariant root = PropertyList::read(path);
    // A file that parses to anything but a dictionary counts as no list.
    if (root.typeId() != QMetaType::QVariantMap)
        return false;
    map = root.toMap();
    return true;
}

} // namespace

QString LinuxSettingsList::bundlePath()
{
    return Bundle::resourcePath("StringMessage", "plist");
}

QString LinuxSettingsList::userPath()
{
    return ConfigDir::path() + "/StringMessage.plist";
}

QVariantMap SettingsList::read()
{
    return services().settings->readAll();
}

QVariantMap LinuxSettingsList::readAll() const
{
    QMutexLocker lock(&fileMutex());
    QVariantMap map;
    if (!readBundle(map))
        return {};
    const QVariantMap written = UserPropertyList(userPath()).read();
    // User values replace bundle values key by key: bundle {A:1, B:2} with user {B:3} gives {A:1,
    // B:3}.
    for (auto it = written.begin(); it != written.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariant SettingsList::value(const QString &key)
{
    return read().value(key);
}

bool SettingsList::setValue(const QString &key, const QVariant &value)
{
    return services().settings->write(key, value);
}

bool LinuxSettingsList::write(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&fileMutex());
    QVariantMap bundle;
    // The bundle is read only to check that it is there; its content is not used.
    if (!readBundle(bundle))
        return false;
    return UserPropertyList(ConfigDir::filePath("StringMessage.plist")).setValue(key, value);
}

} // namespace platform

#include "platform/ConfigDir.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace platform {

namespace {

QMutex overrideMutex;
QString overridePath;

} // namespace

QString ConfigDir::path()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (!overridePath.isEmpty())
            return overridePath;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pumicor";
}

void ConfigDir::setPath(const QString &path)
{
    QMutexLocker lock(&overrideMutex);
    overridePath = path;
}

QString ConfigDir::filePath(const QString &name)
{
    const QString dir = path();
    QDir().mkpath(dir);
    return dir + '/' + name;
}

} // namespace platform

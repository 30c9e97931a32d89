/*
 * Gives the per-user folder through the services' ConfigDir; filePath also creates it.
 */
#include "platform/ConfigDir.h"

#include "platform/Services.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString LinuxConfigDir::folder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pumicor";
}

QString ConfigDir::path()
{
    return services().configDir->folder();
}

QString ConfigDir::filePath(const QString &name)
{
    const QString dir = path();
    // The result of mkpath is not checked, so the path is returned regardless.
    QDir().mkpath(dir);
    return dir + '/' + name;
}

} // namespace platform

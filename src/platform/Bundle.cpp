/*
 * Finds the bundle's resource and helper folders next to the executable and looks up files in
 * them. The static calls use the bundle held by the services. A lookup gives an empty string when
 * the file is absent, and a helper must also be an executable regular file.
 */
#include "platform/Bundle.h"

#include "platform/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString besideBin(const QString &relative)
{
    // With the executable in /opt/x/bin, share/pumicor becomes /opt/x/share/pumicor once cleanPath
    // removes bin/..
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../" + relative);
}

} // namespace

QString LinuxBundle::resources() const
{
    return besideBin("share/pumicor");
}

QString LinuxBundle::tools() const
{
    return besideBin("libexec/pumicor");
}

QString Bundle::resourcesDir()
{
    return services().bundle->resources();
}

QString Bundle::toolsDir()
{
    return services().bundle->tools();
}

QString Bundle::resourcePath(const QString &name, const QString &type)
{
    // ("SystemFile", "plist") gives <resources>/SystemFile.plist. An empty type adds no dot.
    const QString path = resourcesDir() + '/' + name + (type.isEmpty() ? QString() : '.' + type);
    return QFileInfo::exists(path) ? path : QString();
}

QString Bundle::toolPath(const QString &name)
{
    const QFileInfo info(toolsDir() + '/' + name);
    return info.isFile() && info.isExecutable() ? info.filePath() : QString();
}

QString Bundle::imageBaseName(const QString &name)
{
    QString base = name;
    // ".png" is removed in any letter case, then a trailing "@2x".
    if (base.endsWith(".png", Qt::CaseInsensitive))
        base.chop(4);
    if (base.endsWith("@2x"))
        base.chop(3);
    return base;
}

bool Bundle::hasImage(const QString &name)
{
    return !name.isEmpty() && QFileInfo::exists(resourcesDir() + "/images/" + imageBaseName(name) + ".svg");
}

} // namespace platform

#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace platform {

namespace {

QString &resourcesOverride()
{
    static QString dir;
    return dir;
}

QString &toolsOverride()
{
    static QString dir;
    return dir;
}

QHash<QString, QPixmap> &imageCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QString besideBin(const QString &relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../" + relative);
}

} // namespace

QString Bundle::resourcesDir()
{
    return resourcesOverride().isEmpty() ? besideBin("share/pumicor") : resourcesOverride();
}

QString Bundle::toolsDir()
{
    return toolsOverride().isEmpty() ? besideBin("libexec/pumicor") : toolsOverride();
}

void Bundle::setDirs(const QString &resources, const QString &tools)
{
    resourcesOverride() = resources;
    toolsOverride() = tools;
    imageCache().clear();
}

QString Bundle::resourcePath(const QString &name, const QString &type)
{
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

QPixmap Bundle::image(const QString &name, const QSize &size)
{
    const QString base = imageBaseName(name);
    const QString key = size.isValid() ? QStringLiteral("%1@%2x%3").arg(base).arg(size.width()).arg(size.height()) : base;
    auto &cache = imageCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    QPixmap pixmap;
    QSvgRenderer renderer(resourcesDir() + "/images/" + base + ".svg");
    if (renderer.isValid()) {
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        const QSize drawn = size.isValid() ? renderer.defaultSize().scaled(size, Qt::KeepAspectRatio) : renderer.defaultSize();
        pixmap = QPixmap(drawn * ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(ratio);
    }
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace platform

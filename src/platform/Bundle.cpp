#include "platform/Bundle.h"

#include "platform/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace platform {

namespace {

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
    const QString folder = resourcesDir();
    // Keyed by the folder too: a test may put another bundle in place.
    const QString key = folder + '/' + (size.isValid() ? QStringLiteral("%1@%2x%3").arg(base).arg(size.width()).arg(size.height()) : base);
    auto &cache = imageCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    QPixmap pixmap;
    QSvgRenderer renderer(folder + "/images/" + base + ".svg");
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

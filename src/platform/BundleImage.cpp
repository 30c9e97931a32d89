/*
 * Draws bundle images from SVG files and caches each result by folder, base name and requested
 * size. Without a size the SVG's default size is used. With one, that size is scaled to fit while
 * keeping its aspect.
 */
#include "platform/Bundle.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace platform {

namespace {

QHash<QString, QPixmap> &imageCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

} // namespace

QPixmap Bundle::image(const QString &name)
{
    return image(name, QSize());
}

QPixmap Bundle::image(const QString &name, const QSize &size)
{
    const QString base = imageBaseName(name);
    const QString folder = resourcesDir();
    // Keyed by the folder too: a test may put another bundle in place.
    const QString key =
        folder + '/'
        + (size.isValid() ? QStringLiteral("%1@%2x%3").arg(base).arg(size.width()).arg(size.height()) : base);
    auto &cache = imageCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    QPixmap pixmap;
    QSvgRenderer renderer(folder + "/images/" + base + ".svg");
    if (renderer.isValid()) {
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        const QSize drawn =
            size.isValid() ? renderer.defaultSize().scaled(size, Qt::KeepAspectRatio) : renderer.defaultSize();
        // A 24x24 drawn size at ratio 2 gives 48x48 pixels, marked below as 24x24 logical so it
        // draws sharp.
        pixmap = QPixmap(drawn * ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(ratio);
    }
    // A missing or invalid SVG caches a null pixmap as well, so later calls do not read the file
    // again.
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace platform

/*
 * Returns icons from a cache keyed by the image name, or by the displayed path when there is no
 * image. On a miss it tries an absolute image file, then a theme name, then the provider's icon
 * for the file, then the generic file icon. Whatever it ends with is stored.
 */
#include "kit/EntryIcons.h"

#include "platform/DisplayPath.h"

#include <QFileInfo>

QIcon EntryIcons::iconFor(const std::string &path, const QString &image)
{
    const QString shown = platform::displayPath(path);
    // Entries with the same image name share one cached icon, whatever their paths.
    const QString key = image.isEmpty() ? shown : image;
    if (const auto found = cache_.constFind(key); found != cache_.constEnd())
        return *found;
    QIcon icon;
    if (image.startsWith('/'))
        icon = QIcon(image);
    else if (!image.isEmpty())
        icon = QIcon::fromTheme(image);
    if (icon.isNull())
        icon = provider_.icon(QFileInfo(shown));
    if (icon.isNull())
        icon = provider_.icon(QFileIconProvider::File);
    cache_.insert(key, icon);
    return icon;
}

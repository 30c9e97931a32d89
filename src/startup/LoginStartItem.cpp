/*
 * Builds one page row from a login-item path. It drops a trailing slash from the display path,
 * uses a .desktop file's Name and Icon, and uses the file name for any other file.
 */
#include "startup/LoginStartItem.h"

#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::optional<platform::DesktopEntry> applicationEntry(const QString &path)
{
    // Only .desktop paths are read, and the path is turned back into local file-name bytes for the
    // reader.
    if (!path.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    return platform::DesktopEntry::read(QFile::encodeName(path).toStdString());
}

} // namespace

std::shared_ptr<LoginStartItem> LoginStartItem::constructLoginItem(const std::string &path, bool hide)
{
    auto item = std::make_shared<LoginStartItem>();
    item->bIsSelected = hide;
    item->path = path;
    QString shown = platform::displayPath(path);
    // "/" stays whole, while "/a/b/" becomes "/a/b" so QFileInfo sees b as the file name.
    if (shown.size() > 1 && shown.endsWith('/'))
        shown.chop(1);
    const QFileInfo info(shown);
    item->subName = info.suffix();
    if (const auto entry = applicationEntry(shown)) {
        item->name = entry->value("Name");
        item->image = entry->value("Icon");
    } else {
        item->name = info.fileName();
    }
    return item;
}

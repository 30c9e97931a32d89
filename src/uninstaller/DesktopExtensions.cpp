/*
 * Lists the user's desktop extensions and browser plug-ins as items for the Uninstaller. Each of
 * the two public calls goes through listFolder: entriesOf reads a folder whole, and one
 * RemovalRoot is opened for that folder and shared by every item made from it. itemFor builds each
 * item, and for folder entries readMetadata replaces the shown name and sets the version. Items
 * reach the caller one at a time through the Found callback, in the order the catalog returned
 * them.
 */
#include "uninstaller/DesktopExtensions.h"

#include "platform/Catalog.h"
#include "platform/DisplayPath.h"
#include "platform/RegularFile.h"
#include "uninstaller/ListedIdentity.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The cap passed to readRegularFile for metadata.json: 1024 × 1024 = 1,048,576 bytes.
constexpr qint64 maxMetadataBytes = 1024 * 1024;

// The folder's entries, read whole; a folder that cannot be opened gives none.
std::vector<platform::Catalog::Entry> entriesOf(platform::Catalog &catalog, const std::string &folder)
{
    std::vector<platform::Catalog::Entry> entries, batch;
    auto open = catalog.open(folder, false);
    if (!open)
        return entries;
    // Batches of up to 64 entries are read until read returns zero or less. The batch is cleared
    // after each copy so the next read starts from an empty vector.
    while (open->read(batch, 64) > 0) {
        entries.insert(entries.end(), batch.begin(), batch.end());
        batch.clear();
    }
    return entries;
}

// The folder's name is kept as bundleID even when metadata later gives a nicer name. The identity
// is taken now so that a removal can refuse an item replaced since listing.
AppItem itemFor(const std::string &folder, const std::shared_ptr<const platform::RemovalRoot> &root,
                const platform::Catalog::Entry &entry, UninstallItem::Source source)
{
    auto item = std::make_shared<UninstallItem>();
    item->path = platform::joinPath(folder, entry.name);
    item->name = platform::displayPath(entry.name);
    item->bundleID = item->name;
    item->source = source;
    item->root = root;
    item->identity = ListedIdentity::of(item->path);
    // The modified time is divided by 1,000,000 to get the milliseconds fromMSecsSinceEpoch takes,
    // so it is read as nanoseconds: 5,000,000,000 ns gives 5,000 ms.
    item->date = QDateTime::fromMSecsSinceEpoch(entry.modified / 1000000);
    return item;
}

// Name and version from an extension's metadata.json (GNOME, Cinnamon: "name", "version";
// Plasma: "KPlugin" with "Name" and "Version").
void readMetadata(UninstallItem &item)
{
    const auto data = platform::readRegularFile(item.path + "/metadata.json", maxMetadataBytes);
    if (!data)
        return;
    // Text that is not JSON gives an empty object, so the item keeps its folder name and gets an
    // empty version. Plasma's fields sit inside "KPlugin", which then takes the place of the whole
    // object.
    QJsonObject json = QJsonDocument::fromJson(*data).object();
    if (json.contains(QLatin1String("KPlugin")))
        json = json.value(QLatin1String("KPlugin")).toObject();
    // "name" wins over "Name". A name that is blank after trimming leaves the folder name in
    // place.
    const QString name = json.value(QLatin1String("name")).toString(json.value(QLatin1String("Name")).toString());
    if (!name.trimmed().isEmpty())
        item.name = name.trimmed();
    const QJsonValue version = json.contains(QLatin1String("version")) ? json.value(QLatin1String("version"))
                                                                       : json.value(QLatin1String("Version"));
    // A numeric version such as 42 becomes "42" and 3.5 becomes "3.5". Any other non-string value
    // gives an empty version.
    item.bundleVersion = version.isDouble() ? QString::number(version.toDouble()) : version.toString();
}

void listFolder(platform::Catalog &catalog, const std::string &folder, UninstallItem::Source source, bool foldersOnly,
                const DesktopExtensions::Found &found)
{
    const auto entries = entriesOf(catalog, folder);
    // An empty or unreadable folder returns before any RemovalRoot is opened.
    if (entries.empty())
        return;
    auto opened = platform::RemovalRoot::open(folder);
    if (!opened)
        return;
    const auto root = std::make_shared<const platform::RemovalRoot>(std::move(*opened));
    for (const platform::Catalog::Entry &entry : entries) {
        // Widgets keep only folders. Plug-ins keep every entry, but only folders have metadata
        // read.
        if (foldersOnly && !entry.isDirectory())
            continue;
        AppItem item = itemFor(folder, root, entry, source);
        if (entry.isDirectory())
            readMetadata(*item);
        found(std::move(item));
    }
}

} // namespace

void DesktopExtensions::widgets(const UninstallerDeps &context, const Found &found)
{
    // Each folder name starts with a slash and is appended to the user's data home.
    for (const char *folder :
         {"/gnome-shell/extensions", "/plasma/plasmoids", "/cinnamon/applets", "/cinnamon/desklets"})
        listFolder(*context.catalog, context.dataHome + folder, UninstallItem::Source::Widget, true, found);
}

void DesktopExtensions::plugins(const UninstallerDeps &context, const Found &found)
{
    listFolder(*context.catalog, context.home + "/.mozilla/plugins", UninstallItem::Source::Plugin, false, found);
}

#include "UninstallFixture.h"

#include "platform/PropertyList.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <QFile>
#include <QVariantMap>

UninstallFixture::UninstallFixture() = default;

std::string UninstallFixture::bundle(const std::string &relative, const QString &identifier, const QString &name,
                                     const QString &version, const QString &executable)
{
    const std::string path = tree.folder(relative);
    QVariantMap keys;
    const std::pair<const char *, QString> values[] = {{"CFBundleIdentifier", identifier},
                                                       {"CFBundleName", name},
                                                       {"CFBundleShortVersionString", version},
                                                       {"CFBundleExecutable", executable}};
    for (const auto &[key, value] : values)
        if (!value.isNull())
            keys.insert(QString::fromLatin1(key), value);
    tree.folder(relative + "/Contents");
    platform::PropertyList::write(QFile::decodeName(QByteArray::fromStdString(path + "/Contents/Info.plist")), keys);
    return path;
}

std::string UninstallFixture::desktopEntry(const std::string &relative, const std::string &body)
{
    return tree.file(relative, "[Desktop Entry]\n" + body);
}

AppItem UninstallFixture::item(const std::string &path)
{
    return RelatedAppFilesScanner::constructItem(path);
}

std::vector<std::string> pathsOf(const std::vector<AppItem> &items)
{
    std::vector<std::string> paths;
    for (const AppItem &item : items)
        paths.push_back(item->path);
    return paths;
}

/*
 * Gives a new item its starting display values, and maps each source to the word its list shows.
 */
#include "uninstaller/UninstallItem.h"

// The date starts at the moment the item is made; the system flag and size texts start at "NO" and
// "0KB" until they are set.
UninstallItem::UninstallItem()
    : date(QDateTime::currentDateTime()), isSystemAppStr(QStringLiteral("NO")), size(QStringLiteral("0KB"))
{
}

QString UninstallItem::sourceText(Source source)
{
    switch (source) {
    case Source::Package:
        return QStringLiteral("Debian package");
    case Source::Flatpak:
        return QStringLiteral("Flatpak");
    case Source::Snap:
        return QStringLiteral("Snap");
    case Source::AppImage:
        return QStringLiteral("AppImage");
    case Source::Local:
        return QStringLiteral("Local");
    case Source::Bundle:
        return QStringLiteral("Application bundle");
    case Source::Widget:
        return QStringLiteral("Desktop extension");
    case Source::Plugin:
        return QStringLiteral("Browser plug-in");
    // Files have no source word, so they fall through to the empty string.
    case Source::File:
        break;
    }
    return {};
}

/*
 * Looks up a settings-list key in the user's language table, falling back to the base language and
 * then English. A bare path is then turned into a file URL inside the bundle's resources.
 */
#include "about/WebAddresses.h"

#include "platform/Bundle.h"
#include "platform/SettingsList.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QUrl>

QString WebAddresses::getUrl(const QString &key)
{
    const QStringList languages = platform::UserDefaults::value("AppleLanguages").toStringList();
    return urlIn(platform::SettingsList::read(), languages.value(0), key);
}

QString WebAddresses::urlIn(const QVariantMap &settings, const QString &language, const QString &key)
{
    QString address;
    // Tables are tried in this order: the full tag, the part before the first '-', then "en". For
    // "de-AT" that is "de-AT", "de", "en". A tag without '-' is simply tried twice.
    for (const QString &table : {language, language.section('-', 0, 0), QStringLiteral("en")}) {
        const QVariant value = settings.value(table).toMap().value(key);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
            address = value.toString();
            break;
        }
    }
    // An empty result, or one that has a scheme such as https, is returned as it is. Only a bare
    // path is resolved against the resources directory.
    if (address.isEmpty() || !QUrl(address).scheme().isEmpty())
        return address;
    const QString page = QDir(platform::Bundle::resourcesDir()).filePath(address);
    return QUrl::fromLocalFile(page).toString();
}

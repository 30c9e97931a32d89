#pragma once

#include <QString>
#include <QVariantMap>

// The web addresses of the settings list, by the user's interface language.
class WebAddresses {
public:
    // The address for `key` in the table of the first "AppleLanguages" entry, else in the
    // table of its language alone ("de" for "de-AT"), else in "en"; empty when none has it.
    // Read afresh on every call.
    static QString getUrl(const QString &key);
    // The same lookup over a given list and language. An address without a scheme names a
    // page shipped in the bundle ("web/help.html") and comes back as a file URL.
    static QString urlIn(const QVariantMap &settings, const QString &language, const QString &key);
};

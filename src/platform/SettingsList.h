#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The settings list "StringMessage": the bundle's property list with the values Pumicor has
// written laid over it. Writes go to a per-user list in the config folder that holds only
// those values, so a newer bundle (a new "VersionCheck", new addresses) is never hidden by
// an old copy. Read afresh on every call.
class SettingsList {
public:
    // The whole list; empty when the bundle has none.
    static QVariantMap read();
    // The value of a key, or an invalid QVariant.
    static QVariant value(const QString &key);
    // Stores one value, atomically. Does nothing and answers false when the bundle has no
    // readable list or the per-user list cannot be written.
    static bool setValue(const QString &key, const QVariant &value);

    static QString bundlePath();
    static QString userPath();
};

} // namespace platform

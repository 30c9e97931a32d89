#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The user's defaults: a property list in the config folder (ConfigDir), read afresh on every
// call and written at once, atomically.
class UserDefaults {
public:
    // The stored value, or an invalid QVariant. "AppleLanguages", when not stored, is the
    // session's interface languages, preferred first ("de-DE", "en").
    static QVariant value(const QString &key);
    // false when the file could not be written.
    static bool setValue(const QString &key, const QVariant &value);
    static QString path();
};

} // namespace platform

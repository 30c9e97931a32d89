#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The user's defaults. The static calls go to the defaults of the services.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    // The stored value, or an invalid QVariant.
    virtual QVariant read(const QString &key) const = 0;
    // false when it could not be stored.
    virtual bool write(const QString &key, const QVariant &value) = 0;

    // The stored value; "AppleLanguages", when not stored, is the session's interface
    // languages, preferred first ("de-DE", "en").
    static QVariant value(const QString &key);
    static bool setValue(const QString &key, const QVariant &value);
};

// A property list in the config folder (ConfigDir), read afresh on every call and written at
// once, atomically.
class LinuxUserDefaults : public UserDefaults {
public:
    QVariant read(const QString &key) const override;
    bool write(const QString &key, const QVariant &value) override;
    static QString path();
};

} // namespace platform

#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The settings list "StringMessage". The static calls go to the list of the services.
class SettingsList {
public:
    virtual ~SettingsList() = default;
    // The whole list; empty when there is none.
    virtual QVariantMap readAll() const = 0;
    // Stores one value; false when it could not be stored.
    virtual bool write(const QString &key, const QVariant &value) = 0;

    static QVariantMap read();
    // The value of a key, or an invalid QVariant.
    static QVariant value(const QString &key);
    static bool setValue(const QString &key, const QVariant &value);
};

// The bundle's property list with the values Pumicor has written laid over it. Writes go to a
// per-user list in the config folder that holds only those values, so a newer bundle (a new
// "VersionCheck", new addresses) is never hidden by an old copy. Read afresh on every call;
// a write does nothing and answers false when the bundle has no readable list.
class LinuxSettingsList : public SettingsList {
public:
    QVariantMap readAll() const override;
    bool write(const QString &key, const QVariant &value) override;

    static QString bundlePath();
    static QString userPath();
};

} // namespace platform

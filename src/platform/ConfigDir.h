#pragma once

#include <QString>

namespace platform {

// Pumicor's own folder of per-user files. The static calls go to the folder of the services.
class ConfigDir {
public:
    virtual ~ConfigDir() = default;
    virtual QString folder() const = 0;

    static QString path();
    // The path of a file in the folder, creating the folder when it is missing.
    static QString filePath(const QString &name);
};

// $XDG_CONFIG_HOME/pumicor
class LinuxConfigDir : public ConfigDir {
public:
    QString folder() const override;
};

} // namespace platform

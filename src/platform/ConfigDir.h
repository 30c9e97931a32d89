#pragma once

#include <QString>

namespace platform {

// Pumicor's own folder of per-user files: $XDG_CONFIG_HOME/pumicor. Tests point it at a
// temporary folder so that nothing touches the real home.
class ConfigDir {
public:
    static QString path();
    // An empty text restores the default.
    static void setPath(const QString &path);
    // The path of a file in the folder, creating the folder when it is missing.
    static QString filePath(const QString &name);
};

} // namespace platform

#pragma once

#include <QString>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace platform {

class Catalog;

// The installed packages of the dpkg database below a root ("/" on the machine): which
// package owns a file, and which packages are the system's own (Essential, or of priority
// required or important). Files are kept by their canonical path (folders resolved with
// realpath), so a data folder spelled "/usr/share/" or reached through a merged /usr still
// finds its owner; never by a path suffix.
class PackageDatabase {
public:
    struct Package {
        QString version;
        bool system = false;
    };

    // An empty database when there is none.
    static PackageDatabase read(const std::string &root, Catalog &catalog);

    // The package that owns the file at this canonical path; empty when none does.
    std::string ownerOf(const std::string &canonicalPath) const;
    const Package *package(const std::string &name) const;

private:
    std::unordered_map<std::string, Package> packages_;
    std::unordered_map<std::string, std::string> owners_;
};

// realpath of the path; the path itself when it cannot be resolved.
std::string canonicalPath(const std::string &path);

} // namespace platform

#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class Catalog;

// The installed packages of the dpkg database below a root ("/" on the machine): which
// package owns a file, and which packages are the system's own (Essential, or of priority
// required or important). Files are kept by their canonical path (folders resolved with
// realpath), so a data folder spelled "/usr/share/" or reached through a merged /usr still
// finds its owner; never by a path suffix.
class PackageDatabase {
    struct OwnedFile {
        uint32_t nameOffset; // in names_
        uint32_t nameLength;
        const std::string *package; // a key of packages_
    };
    struct FolderHash {
        using is_transparent = void; // NOLINT(readability-identifier-naming): the name the standard looks for
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

public:
    struct Package {
        QString version;
        bool system = false;
        uint64_t installedBytes = 0; // its Installed-Size
        // The file names of its programs (in /usr/bin, /bin, /usr/sbin, /sbin, /usr/games) and
        // the names of its icons (in /usr/share/icons and /usr/share/pixmaps, without the ending).
        std::vector<std::string> programs;
        std::vector<std::string> icons;
    };

    // An empty database when there is none.
    static PackageDatabase read(const std::string &root, Catalog &catalog);
    // The database below the root as every reader in the program shares it: read once, and
    // again only when dpkg's status file or info folder changed (in size or modification time).
    static std::shared_ptr<const PackageDatabase> shared(const std::string &root, Catalog &catalog);

    // The package that owns the file at this canonical path; empty when none does.
    std::string ownerOf(const std::string &canonicalPath) const;
    const Package *package(const std::string &name) const;
    const std::unordered_map<std::string, Package> &packages() const { return packages_; }

    // Which of these packages the status file below the root still lists as installed (a
    // package left with its configuration files only is not); read afresh at each call.
    static std::unordered_set<std::string> stillInstalled(const std::string &root,
                                                          const std::vector<std::string> &names);

private:
    std::vector<std::pair<uint32_t, uint32_t>> indexFiles(const std::vector<std::pair<uint32_t, OwnedFile>> &listed,
                                                          size_t folderCount);
    std::string_view nameOf(const OwnedFile &file) const { return {names_.data() + file.nameOffset, file.nameLength}; }

    std::unordered_map<std::string, Package> packages_;
    // The files packages list, grouped by canonical folder, by name within a folder (the
    // package that listed a name first before the others); their names lie one after another
    // in names_. Some 300,000 paths kept this way take a tenth of the memory that a set of
    // whole paths takes.
    std::unordered_map<std::string, std::pair<uint32_t, uint32_t>, FolderHash, std::equal_to<>> folders_;
    std::vector<OwnedFile> files_;
    std::string names_;
};

// realpath of the path; the path itself when it cannot be resolved.
std::string canonicalPath(const std::string &path);

} // namespace platform
